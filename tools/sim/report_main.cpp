// SPDX-License-Identifier: GPL-3.0-or-later
// marupeko-sim-report: draws the picture of marupeko-sim --report from the
// figures the simulator writes to its input. Only the simulator runs it; it
// lives apart so that the simulator itself links no Qt.
#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>

#include "report_figures.h"
#include "report_picture.h"

int main(int argc, char** argv) {
  const std::string name = marupeko::sim::kReportProgram;
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--version") {
    std::cout << name << " " << MARUPEKO_VERSION << "\n";
    return 0;
  }
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::cerr << "usage: " << name << " PICTURE.png <FIGURES\n"
              << "marupeko-sim --report runs it; the figures are its own.\n";
    return 2;
  }
  const auto figures = marupeko::sim::ReportFigures::Read(std::cin);
  if (!figures.ok()) {
    std::cerr << name << ": " << figures.problem << "\n";
    return 1;
  }
  // No window: the picture is drawn off screen unless told otherwise. Qt's
  // start-up talks about the session it finds (no runtime folder and the
  // like), which says nothing about the picture: kept quiet.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QGuiApplication app(argc, argv);
  qInstallMessageHandler(before);
  const marupeko::Result<> drawn = marupeko::sim::DrawPicture(first, *figures);
  if (!drawn.ok()) {
    std::cerr << drawn.problem << "\n";
    return 1;
  }
  return 0;
}
