// The game's entry point: refuses a second copy, makes the two windows and
// runs the message loop.
#include <QApplication>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>

#include "app/application.h"
#include "app/main_window.h"
#include "dialogs/about.h"
#include "platform/instance_lock.h"
#include "platform/qt_scheduler.h"
#include "platform/qt_services.h"
#include "platform/startup_probe.h"

int main(int argc, char** argv) {
  using namespace marupeko;
  GameApplication app(argc, argv);
  QApplication::setApplicationName("marupeko");
  // The menu entry's name, so that a Wayland compositor knows the window's
  // entry and icon.
  QGuiApplication::setDesktopFileName("marupeko");
  app.setFont(GothicFont(12));
  QtMessageBox messages;
  InstanceLock lock("Marupeko");
  if (!lock.Held() && !lock.Unavailable()) {
    messages.ShowMessage("もう起動してるって(^^;)");
    return 0;
  }
  try {
    QtScheduler scheduler;
    QtSound sound;
    GameRandom random(static_cast<std::uint32_t>(std::time(nullptr)));
    QtFileChooser files;
    TForm1 form1(Services{&scheduler, &messages, &sound, &random, &files});
    // The boxes and the about window belong to the game window.
    TForm5 form5(&form1);
    form1.SetAboutWindow(&form5);
    messages.SetParent(&form1);
    app.SetErrorBox([&form1](const std::string& what) { ShowErrorBox(what, &form1); });
    // With MARUPEKO_STARTUP_PROBE set, the start-up benchmark's report.
    std::unique_ptr<FirstPaintReporter> probe;
    if (qEnvironmentVariableIsSet("MARUPEKO_STARTUP_PROBE"))
      probe = std::make_unique<FirstPaintReporter>(form1.findChild<QWidget*>("Image4"),
                                                   [&form1] { return form1.LoadingDone(); });
    form1.show();
    app.exec();
    app.SetErrorBox([](const std::string& what) { ShowErrorBox(what); });
  } catch (const std::exception& e) {
    // Only an error outside the event loop gets here (an error in a handler
    // is shown by the application and the game goes on): the game cannot
    // run on, and says so in its exit status.
    std::fprintf(stderr, "marupeko: %s\n", e.what());
    ShowErrorBox(e.what());
    return 1;
  }
  return 0;
}
