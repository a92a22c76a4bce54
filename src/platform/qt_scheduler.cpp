#include "platform/qt_scheduler.h"

#include <QMetaObject>
#include <QTimer>
#include <algorithm>

namespace marupeko {

QtScheduler::QtScheduler() {
  clock_.start();
}

QtScheduler::~QtScheduler() {
  for (auto& [token, timer] : timers_) delete timer;
}

Scheduler::Token QtScheduler::Post(std::function<void()> fn) {
  const Token token = next_++;
  posted_.emplace(token, std::move(fn));
  QMetaObject::invokeMethod(
      &context_,
      [this, token] {
        auto it = posted_.find(token);
        if (it == posted_.end()) return;  // cancelled
        auto call = std::move(it->second);
        posted_.erase(it);
        call();
      },
      Qt::QueuedConnection);
  return token;
}

Scheduler::Token QtScheduler::WakeAt(std::int64_t dueMs, std::function<void()> fn) {
  const Token token = next_++;
  auto* timer = new QTimer;
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer, &QTimer::timeout, &context_, [this, token, fn = std::move(fn)] {
    auto it = timers_.find(token);
    if (it == timers_.end()) return;
    it->second->deleteLater();
    timers_.erase(it);
    fn();
  });
  timers_.emplace(token, timer);
  timer->start(int(std::clamp<std::int64_t>(dueMs - NowMs(), 0, 1 << 30)));
  return token;
}

void QtScheduler::Cancel(Token token) {
  if (posted_.erase(token)) return;
  auto it = timers_.find(token);
  if (it == timers_.end()) return;
  it->second->stop();
  it->second->deleteLater();
  timers_.erase(it);
}

}  // namespace marupeko
