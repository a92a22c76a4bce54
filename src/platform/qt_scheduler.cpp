#include "platform/qt_scheduler.h"

#include <QMetaObject>
#include <QTimerEvent>
#include <algorithm>

namespace marupeko {

QtScheduler::QtScheduler() {
  clock_.start();
}

void QtScheduler::Receiver::timerEvent(QTimerEvent* event) {
  owner_.Fire(event->timerId());
}

Scheduler::Token QtScheduler::Post(std::function<void()> fn) {
  const Token token = next_++;
  Queue(token, std::move(fn));
  return token;
}

void QtScheduler::Queue(Token token, std::function<void()> fn) {
  posted_.emplace(token, std::move(fn));
  QMetaObject::invokeMethod(
      &receiver_,
      [this, token] {
        auto it = posted_.find(token);
        if (it == posted_.end()) return;  // cancelled
        auto call = std::move(it->second);
        posted_.erase(it);
        call();
      },
      Qt::QueuedConnection);
}

Scheduler::Token QtScheduler::WakeAt(std::int64_t dueMs, std::function<void()> fn) {
  const Token token = next_++;
  const int delay = int(std::clamp<std::int64_t>(dueMs - NowMs(), 0, 1 << 30));
  const int timerId = receiver_.startTimer(delay, Qt::PreciseTimer);
  if (timerId == 0) {
    // Qt has no timer to give (it never happens on the game's own thread):
    // run it as soon as the event loop turns rather than never.
    Queue(token, std::move(fn));
    return token;
  }
  wakes_.emplace(token, Wake{timerId, std::move(fn)});
  tokenOfTimer_.emplace(timerId, token);
  return token;
}

void QtScheduler::Fire(int timerId) {
  // A wake-up fires once: its timer stops before the call, which may wake
  // or cancel others.
  receiver_.killTimer(timerId);
  const auto found = tokenOfTimer_.find(timerId);
  if (found == tokenOfTimer_.end()) return;
  const auto wake = wakes_.find(found->second);
  tokenOfTimer_.erase(found);
  auto fn = std::move(wake->second.fn);
  wakes_.erase(wake);
  fn();
}

void QtScheduler::Cancel(Token token) {
  if (posted_.erase(token)) return;
  const auto wake = wakes_.find(token);
  if (wake == wakes_.end()) return;
  receiver_.killTimer(wake->second.timerId);
  tokenOfTimer_.erase(wake->second.timerId);
  wakes_.erase(wake);
}

}  // namespace marupeko
