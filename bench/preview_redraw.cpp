// SPDX-License-Identifier: GPL-3.0-or-later
// The maker's preview after a save: a portrait of the default character
// saved by rename into its unpacked folder, timed from the rename to the
// window's page drawn again with it (the wait for the folder to settle
// included). Prints the median and the worst of the saves; scripts/bench.sh
// counts the reloads' instructions under callgrind for its floor.
//   preview_redraw [SAVES]
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pack.h"
#include "preview.h"
#include "shell/qt_data/qt_data.h"

namespace {

QByteArray Portrait(QRgb colour) {
  QImage img(100, 135, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  img.save(&buffer, "PNG");
  return png;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  using namespace marupeko;
  const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  QTemporaryDir tmp;
  const QString dir = tmp.filePath("sapolu");
  const QString data = GAME_DATA_DIR;
  if (const Result<> u = pack::Unpack(data + "/sapolu.ycd", dir); !u.ok()) {
    std::fprintf(stderr, "preview_redraw: %s\n", u.problem.c_str());
    return 2;
  }
  QFile::copy(data + "/haikei.ymd", tmp.filePath("haikei.ymd"));
  const QString gladness = QDir(dir).filePath(QDir(dir).entryList({"*-gladness.png"}).value(0));

  pack::PreviewWindow window(dir);
  window.show();
  bool redrawn = false;
  QObject::connect(&window, &pack::PreviewWindow::Reloaded, [&] { redrawn = true; });
  std::vector<double> ms;
  for (int i = 0; i < saves; ++i) {
    const QByteArray png = Portrait(i % 2 ? 0x2040A0 : 0xA04020);
    const QString part = gladness + ".part";
    if (!WriteFile(part, AsBytes(png)).ok()) return 2;
    redrawn = false;
    QElapsedTimer t;
    t.start();
    std::rename(LocalPath(part).c_str(), LocalPath(gladness).c_str());
    while (!redrawn && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    if (!redrawn) break;
  }
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2], worst = ms.back();
  std::printf(
      "preview redraw after a save (default character, %zu saves): median %.1f ms, "
      "worst %.1f ms\n",
      ms.size(), median, worst);
  return 0;
}
