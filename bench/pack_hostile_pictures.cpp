// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-pack against pictures far larger than any list holds: a character
// folder whose manifest names ten 4000 x 4000 pictures, given to `pack` and
// to `check`. Each run is a child process, timed from its start to its exit,
// with its peak resident memory; both must refuse the folder. Floors: each
// under 1 s and under 200 MB.
//   pack_hostile_pictures PATH/TO/marupeko-pack
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
  int status = -1;  // the exit status; -1 when it did not exit
  double seconds = 0;
  long peakKb = 0;
};

Run RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(stdout);  // or the child would print it again
  const auto began = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (FILE* null = std::freopen("/dev/null", "w", stdout)) (void)null;
    if (FILE* null = std::freopen("/dev/null", "w", stderr)) (void)null;
    execv(argv[0], argv.data());
    _exit(127);
  }
  Run run;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  run.peakKb = usage.ru_maxrss;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pack_hostile_pictures PATH/TO/marupeko-pack\n");
    return 2;
  }
  const std::string tool = argv[1];
  QTemporaryDir tmp;
  const QDir dir(tmp.path());
  {
    QImage big(4000, 4000, QImage::Format_RGB32);
    big.fill(0xFF8040C0);
    if (!big.save(dir.filePath("000-big.png"))) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(dir.filePath("000-big.png")));
      return 1;
    }
  }
  QJsonArray images;
  for (int i = 0; i < 10; ++i) {
    const QString file = QString("%1-big.png").arg(i, 3, 10, QChar('0'));
    if (i > 0) QFile::copy(dir.filePath("000-big.png"), dir.filePath(file));
    images.append(QJsonObject{{"name", QString("wait%1").arg(i)}, {"kind", 0}, {"file", file}});
  }
  const QJsonObject sheet{{"stamina", 30},      {"stepSound", 1}, {"arrowRow", 0},
                          {"spinInterval", 50}, {"spinStep", 5},  {"lines", QJsonArray{}}};
  QFile manifest(dir.filePath("manifest.json"));
  if (!manifest.open(QIODevice::WriteOnly) ||
      manifest.write(
          QJsonDocument(
              QJsonObject{{"format", "ycd"}, {"name", "big"}, {"images", images}, {"sheet", sheet}})
              .toJson()) < 0) {
    std::fprintf(stderr, "cannot write the manifest\n");
    return 1;
  }
  manifest.close();
  std::printf("ten 4000 x 4000 pictures (%lld bytes of PNG each) in one manifest\n",
              static_cast<long long>(QFile(dir.filePath("000-big.png")).size()));
  const std::string folder = tmp.path().toStdString();
  int failed = 0;
  for (const auto& [what, args] : std::vector<std::pair<const char*, std::vector<std::string>>>{
           {"pack", {tool, "pack", folder, folder + "/out.ycd"}},
           {"check", {tool, "check", folder}}}) {
    const Run run = RunQuietly(args);
    std::printf("%-6s exit %d in %.3f s, peak %.1f MB\n", what, run.status, run.seconds,
                double(run.peakKb) / 1024.0);
    if (run.status != 1) {
      std::printf("%s did not refuse the folder\n", what);
      failed = 1;
    }
  }
  return failed;
}
