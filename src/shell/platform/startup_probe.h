// SPDX-License-Identifier: GPL-3.0-or-later
// For the start-up benchmark only: prints the monotonic clock and the CPU
// time the process has used once a widget has first been painted (when
// `ready` says so), then quits.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>
#include <functional>

namespace marupeko {

inline double ClockSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class FirstPaintReporter : public QObject {
 public:
  FirstPaintReporter(QWidget* watched, std::function<bool()> ready) : ready_(std::move(ready)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !done_ && ready_()) {
      done_ = true;
      // Report once this paint has finished.
      QTimer::singleShot(0, [] {
        std::printf("title-drawn %.6f cpu %.6f\n", ClockSeconds(CLOCK_MONOTONIC),
                    ClockSeconds(CLOCK_PROCESS_CPUTIME_ID));
        std::fflush(stdout);
        QApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<bool()> ready_;
  bool done_ = false;
};

}  // namespace marupeko
