// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest main for tests that need a Qt application (offscreen).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "shell/app/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test reads or writes the player's own settings: the run has a config
  // folder of its own (a window test's fixture gives each test another).
  QTemporaryDir configHome;
  if (!configHome.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
  marupeko::GameApplication app(argc, argv);  // as the game runs its handlers
  QApplication::setApplicationName("marupeko");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
