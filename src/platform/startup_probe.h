// For the start-up benchmark only: with MARUPEKO_STARTUP_PROBE set, prints the
// monotonic clock when the title picture has first been painted and quits.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <cstdio>
#include <ctime>

#include "app/main_window.h"

namespace marupeko {

inline double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class StartupProbe : public QObject {
 public:
  explicit StartupProbe(TForm1& form) : form_(form) {
    if (qEnvironmentVariableIsSet("MARUPEKO_STARTUP_PROBE")) form.Image4->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && form_.LoadingDone() && !done_) {
      done_ = true;
      // Report once this paint has finished.
      QTimer::singleShot(0, [] {
        std::printf("title-drawn %.6f\n", MonotonicSeconds());
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TForm1& form_;
  bool done_ = false;
};

}  // namespace marupeko
