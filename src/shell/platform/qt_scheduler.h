// SPDX-License-Identifier: GPL-3.0-or-later
// The real scheduler: game time on Qt's event loop, from a monotonic wall
// clock at the rate the player chose (see PacedScheduler).
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "core/platform/scheduler.h"

namespace marupeko {

// The wall clock, started before the scheduler that reads it.
struct MonotonicClock {
  MonotonicClock() { clock.start(); }
  QElapsedTimer clock;
};

class QtScheduler : private MonotonicClock, public PacedScheduler {
 public:
  QtScheduler();
  ~QtScheduler() override { OnChange(nullptr); }

 private:
  // One precise Qt timer, set for the wall time when the next call or
  // wake-up is due; it stops when the scheduler goes.
  class Receiver : public QObject {
   public:
    explicit Receiver(QtScheduler& owner) : owner_(owner) {}
    // Sets the timer for `wallMs` from now, unless it already fires sooner.
    void ArmWithin(std::int64_t wallMs);
    void Disarm();

   protected:
    void timerEvent(QTimerEvent* event) override;

   private:
    QtScheduler& owner_;
    int timerId_ = 0;
    std::int64_t firesAt_ = 0;  // wall time of the armed timer
  };

  void Rearm();

  Receiver receiver_{*this};  // last, so it goes first: nothing fires into what is gone
};

}  // namespace marupeko
