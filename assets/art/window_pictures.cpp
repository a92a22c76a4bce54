// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-window-pictures DIR: draws the pictures stored with the game's
// windows, the about window's face and the reel's six digits, into DIR. The
// game's build runs it; it links the art and Qt Gui, not the authoring tool.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <cstdio>

#include "face.h"
#include "shell/qt_data/qt_data.h"

namespace {

using marupeko::Result;
using marupeko::SavePicture;

Result<> DrawWindowPictures(const QString& folder) {
  const QDir dir(folder);
  QDir().mkpath(folder);
  Result<> saved = SavePicture(art::GameFace(64), dir.filePath("about-face.png"), "PNG");
  for (int k = 0; k < 6 && saved.ok(); ++k) {
    QImage digit(28, 30, QImage::Format_RGB32);
    digit.fill(Qt::white);
    QPainter p(&digit);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font("IPAPGothic");
    font.setPixelSize(26);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(digit.rect(), Qt::AlignCenter, QString::number(k + 1));
    p.end();
    saved = SavePicture(digit, dir.filePath(QString("digit%1.png").arg(k + 1)), "PNG");
  }
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: marupeko-window-pictures DIR\n");
    return 2;
  }
  const Result<> drawn = DrawWindowPictures(args[1]);
  if (drawn.ok()) return 0;
  std::fprintf(stderr, "marupeko-window-pictures: %s\n", drawn.problem.c_str());
  return 1;
}
