// SPDX-License-Identifier: GPL-3.0-or-later
// GoogleTest main for tests that need a Qt application (offscreen).
#include <gtest/gtest.h>

#include "app/application.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  marupeko::GameApplication app(argc, argv);  // as the game runs its handlers
  QApplication::setApplicationName("marupeko");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
