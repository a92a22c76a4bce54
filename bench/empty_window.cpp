// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for the start-up benchmark: an empty Qt window of the game's
// size with a menu bar, reporting when it has first been painted.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "shell/platform/startup_probe.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu("File");
  auto* client = new QWidget(&window);
  client->setFixedSize(490, 383);
  window.setCentralWidget(client);
  marupeko::FirstPaintReporter probe(client, [] { return true; });
  window.show();
  return app.exec();
}
