// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app/application.h"

#include <QLibraryInfo>
#include <QMessageBox>
#include <QMetaObject>
#include <QTranslator>
#include <cstdio>
#include <exception>

#include "shell/platform/qt_services.h"

namespace marupeko {

// Keeps the game running when an event handler throws: notify catches the exception, and
// ReportError writes it to standard error and queues one error box. boxUp_ stays set from queuing
// until that box closes, so errors in between reach standard error only.
GameApplication::GameApplication(int& argc, char** argv)
    : QApplication(argc, argv), showBox_([](const std::string& what) { ShowErrorBox(what); }) {}

bool GameApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ReportError(e.what());
  } catch (...) {
    ReportError("an unknown error");
  }
  // Reached only after a catch: the failed event counts as not handled.
  return false;
}

void GameApplication::ReportError(const std::string& what) {
  std::fprintf(stderr, "marupeko: %s\n", what.c_str());
  if (boxUp_ || !showBox_) return;
  boxUp_ = true;
  // Shown once the handler that failed has unwound, from the event loop: a
  // box opened inside a paint or a timer's handler would run its own loop
  // there.
  QMetaObject::invokeMethod(
      this,
      [this, what] {
        // Clears boxUp_ when the lambda leaves, even if showBox_ throws, so a later error can open
        // a box again.
        struct Down {
          bool& up;
          ~Down() { up = false; }
        } down{boxUp_};
        showBox_(what);
      },
      Qt::QueuedConnection);
}

bool UseQtWords(const QString& language) {
  // Parented to qApp, so a loaded translator lives as long as the application; one that fails to
  // load is deleted at once.
  auto* words = new QTranslator(qApp);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!words->load("qtbase_" + language, folder)) {
    delete words;
    std::fprintf(stderr, "marupeko: Qt's own words in %s are not installed (qtbase_%s.qm in %s)\n",
                 qPrintable(language), qPrintable(language), qPrintable(folder));
    return false;
  }
  return QCoreApplication::installTranslator(words);
}

void ShowErrorBox(const std::string& what, QWidget* parent) {
  const auto box = BuildMessageBox(what, QMessageBox::Critical, parent);
  box->exec();
}

}  // namespace marupeko
