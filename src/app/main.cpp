// The game's entry point: refuses a second copy, makes the two windows and
// runs the message loop.
#include <QApplication>
#include <QMessageBox>
#include <ctime>
#include <exception>
#include <memory>

#include "app/main_window.h"
#include "dialogs/about.h"
#include "platform/instance_lock.h"
#include "platform/qt_scheduler.h"
#include "platform/qt_services.h"
#include "platform/startup_probe.h"

int main(int argc, char** argv) {
  using namespace marupeko;
  QApplication app(argc, argv);
  QApplication::setApplicationName("marupeko");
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
    TForm5 form5;
    form1.SetAboutWindow(&form5);
    // With MARUPEKO_STARTUP_PROBE set, the start-up benchmark's report.
    std::unique_ptr<FirstPaintReporter> probe;
    if (qEnvironmentVariableIsSet("MARUPEKO_STARTUP_PROBE"))
      probe = std::make_unique<FirstPaintReporter>(form1.findChild<QWidget*>("Image4"),
                                                   [&form1] { return form1.LoadingDone(); });
    form1.show();
    app.exec();
  } catch (const std::exception& e) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    QString::fromUtf8(e.what()), QMessageBox::Ok);
    box.exec();
  }
  return 0;
}
