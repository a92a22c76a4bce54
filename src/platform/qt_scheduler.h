// The real scheduler: Qt's event loop, precise timers and queued calls.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <unordered_map>

#include "platform/scheduler.h"

class QTimer;

namespace marupeko {

class QtScheduler : public Scheduler {
 public:
  QtScheduler();
  ~QtScheduler() override;
  std::int64_t NowMs() const override { return clock_.elapsed(); }
  Token Post(std::function<void()> fn) override;
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) override;
  void Cancel(Token token) override;

 private:
  QElapsedTimer clock_;
  QObject context_;
  Token next_ = 1;
  std::unordered_map<Token, QTimer*> timers_;
  std::unordered_map<Token, std::function<void()>> posted_;
};

}  // namespace marupeko
