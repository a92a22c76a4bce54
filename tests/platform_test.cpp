// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <memory>

#include "shell/app/application.h"
#include "shell/platform/instance_lock.h"
#include "shell/platform/qt_scheduler.h"
#include "shell/platform/qt_services.h"

namespace marupeko {
namespace {

// Lets Qt's event loop run for a while, so that due timers fire too.
void RunEventLoopFor(int ms) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(QtScheduler, PostedCallsAndWakesRunUnlessCancelledAndNeverOutliveTheScheduler) {
  std::vector<std::string> posted, woken;
  auto scheduler = std::make_unique<QtScheduler>();
  Scheduler::Token second = 0;
  scheduler->Post([&] {
    posted.push_back("first");
    scheduler->Cancel(second);  // cancelled from inside another posted call
  });
  second = scheduler->Post([&] { posted.push_back("second"); });
  const Scheduler::Token third = scheduler->Post([&] { posted.push_back("third"); });
  scheduler->Post([&] { posted.push_back("fourth"); });
  scheduler->Cancel(third);  // cancelled before the event loop runs
  const std::int64_t now = scheduler->NowMs();
  scheduler->Cancel(scheduler->WakeAt(now + 5, [&] { woken.push_back("cancelled"); }));
  scheduler->WakeAt(now + 5, [&] { woken.push_back("kept"); });
  RunEventLoopFor(50);
  EXPECT_EQ(posted, (std::vector<std::string>{"first", "fourth"}));
  EXPECT_EQ(woken, (std::vector<std::string>{"kept"}));

  scheduler->Post([&] { posted.push_back("after the scheduler"); });
  scheduler->WakeAt(scheduler->NowMs() + 5, [&] { woken.push_back("after the scheduler"); });
  scheduler.reset();
  RunEventLoopFor(50);
  EXPECT_EQ(posted.size(), 2u);
  EXPECT_EQ(woken.size(), 1u);
}

TEST(InstanceLock, OnlyOneHolderAndTheMarkGoesWithIt) {
  const std::string name = "marupeko-test-" + std::to_string(::getpid());
  {
    InstanceLock first(name);
    ASSERT_TRUE(first.Held());
    InstanceLock second(name);
    EXPECT_FALSE(second.Held());
    EXPECT_FALSE(second.Unavailable());
  }
  InstanceLock again(name);
  EXPECT_TRUE(again.Held());
  std::remove(InstanceLock::PathFor(name).c_str());
}

TEST(InstanceLock, AFileThatAnotherUserCouldHoldIsNeverTrusted) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* what;
    uid_t owner;  // -1: this user
    mode_t mode;
  };
  const std::vector<Case> cases = {
      {"another user's file, open to all", 65534, 0666},
      {"another user's private file", 65534, 0600},
      {"this user's file, readable by others", uid_t(-1), 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.filePath("Marupeko.lock").toStdString();
    std::remove(path.c_str());
    const int made = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(made, 0);
    ASSERT_EQ(fchmod(made, c.mode), 0);
    if (c.owner != uid_t(-1) && fchown(made, c.owner, c.owner) != 0) {
      close(made);
      continue;  // only the superuser can give a file away
    }
    // The other user holds the lock on the file they made.
    ASSERT_EQ(flock(made, LOCK_EX | LOCK_NB), 0);
    InstanceLock lock(InstanceLock::AtPath{path});
    EXPECT_FALSE(lock.Held());
    EXPECT_TRUE(lock.Unavailable());  // the game starts unguarded and says nothing
    close(made);
  }
}

TEST(InstanceLock, ARuntimeFolderOthersCanWriteIsNotUsed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray previous = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
  EXPECT_EQ(InstanceLock::PathFor("M"), dir.filePath("M.lock").toStdString());
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
  EXPECT_EQ(InstanceLock::PathFor("M"), "/tmp/M-" + std::to_string(geteuid()) + ".lock");
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(InstanceLock::PathFor("M"), "/tmp/M-" + std::to_string(geteuid()) + ".lock");
  qputenv("XDG_RUNTIME_DIR", previous);
}

// A handler that throws, as any of the game's might.
class Thrower : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("a handler broke");
    return QObject::event(e);
  }
};

TEST(GameApplication, AnErrorInAHandlerIsShownOneBoxAtATimeAndTheGameGoesOn) {
  auto* app = dynamic_cast<GameApplication*>(QCoreApplication::instance());
  ASSERT_TRUE(app);
  Thrower thrower;
  std::vector<std::string> shown;
  app->SetErrorBox([&](const std::string& what) {
    shown.push_back(what);
    // Another error while this box is up goes to standard error only.
    QEvent again(QEvent::User);
    QCoreApplication::sendEvent(&thrower, &again);
  });
  // Two errors before the loop runs again: one box, after the handler.
  // Polled, with a deadline only a stuck loop reaches: a loaded machine may
  // take its time; then whatever else was posted is delivered.
  const auto runUntilShown = [&](std::size_t boxes) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (shown.size() < boxes && elapsed.elapsed() < 30'000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  runUntilShown(1);
  EXPECT_EQ(shown, (std::vector<std::string>{"a handler broke"}));
  // The loop went on, and the next error has a box of its own.
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  runUntilShown(2);
  EXPECT_EQ(shown.size(), 2u);
  app->SetErrorBox([](const std::string& what) { ShowErrorBox(what); });
}

}  // namespace
}  // namespace marupeko

namespace marupeko {
namespace {

// The character file chooser is Qt's own dialog: with Qt's Japanese words it
// speaks the game's language, and each of its columns is shown whole.
TEST(QtFileChooser, SpeaksJapaneseWithEveryColumnWhole) {
  ASSERT_TRUE(UseQtWords("ja")) << "qt6-translations-l10n is one of the game's packages";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile file(folder.filePath("とても長い名前のキャラクターファイルです.ycd"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QStringList buttons, headers;
  bool columnsWhole = false;
  // The dialog runs its own loop: it is looked at, then closed, from there.
  QTimer look;
  look.setInterval(20);
  int tries = 0;
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* files = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
    // Polled: the folder is read apart from the window's thread.
    if (!files || (files->model()->rowCount(files->rootIndex()) == 0 && ++tries < 250)) return;
    look.stop();
    for (auto* b : dialog->findChildren<QPushButton*>()) buttons << b->text();
    const QHeaderView* h = files->header();
    columnsWhole = true;
    for (int c = 0; c < h->count(); ++c) {
      if (h->isSectionHidden(c)) continue;
      headers << h->model()->headerData(c, Qt::Horizontal).toString();
      columnsWhole = columnsWhole && h->sectionSize(c) >= h->sectionSizeHint(c);
    }
    dialog->reject();
  });
  look.start();
  QtFileChooser chooser;
  EXPECT_EQ(chooser.ChooseCharacterFile(folder.path().toStdString(), ""), "");
  EXPECT_TRUE(buttons.contains("キャンセル")) << buttons.join(", ").toStdString();
  EXPECT_TRUE(headers.contains("名前")) << headers.join(", ").toStdString();
  EXPECT_GE(headers.size(), 4);
  EXPECT_TRUE(columnsWhole);
}

}  // namespace
}  // namespace marupeko
