// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/platform/qt_scheduler.h"

#include <QTimerEvent>
#include <algorithm>

namespace marupeko {

QtScheduler::QtScheduler() : PacedScheduler([this] { return std::int64_t(clock.elapsed()); }) {
  OnChange([this] { Rearm(); });
}

void QtScheduler::Rearm() {
  const std::int64_t wait = WallMsToNext();
  if (wait < 0)
    receiver_.Disarm();
  else
    receiver_.ArmWithin(wait);
}

void QtScheduler::Receiver::ArmWithin(std::int64_t wallMs) {
  const std::int64_t at = owner_.clock.elapsed() + wallMs;
  // A timer that fires sooner stays: firing early runs nothing and sets it again.
  if (timerId_ != 0 && firesAt_ <= at) return;
  Disarm();
  timerId_ = startTimer(int(std::clamp<std::int64_t>(wallMs, 0, 1 << 30)), Qt::PreciseTimer);
  firesAt_ = at;
}

void QtScheduler::Receiver::Disarm() {
  if (timerId_ != 0) killTimer(timerId_);
  timerId_ = 0;
}

void QtScheduler::Receiver::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timerId_) return;
  Disarm();
  owner_.RunDue();  // arms the timer again for what is left
}

}  // namespace marupeko
