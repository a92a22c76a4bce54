// The real scheduler: Qt's event loop, precise timers and queued calls.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <unordered_map>

#include "platform/scheduler.h"

namespace marupeko {

class QtScheduler : public Scheduler {
 public:
  QtScheduler();
  std::int64_t NowMs() const override { return clock_.elapsed(); }
  Token Post(std::function<void()> fn) override;
  Token WakeAt(std::int64_t dueMs, std::function<void()> fn) override;
  void Cancel(Token token) override;

 private:
  // Where the queued calls go and the timers' events come: a wake-up is a
  // Qt timer of this object's, which it stops when it goes.
  class Receiver : public QObject {
   public:
    explicit Receiver(QtScheduler& owner) : owner_(owner) {}

   protected:
    void timerEvent(QTimerEvent* event) override;

   private:
    QtScheduler& owner_;
  };

  struct Wake {
    int timerId;
    std::function<void()> fn;
  };

  // Runs `fn` once the event loop turns, unless `token` is cancelled first.
  void Queue(Token token, std::function<void()> fn);
  void Fire(int timerId);

  QElapsedTimer clock_;
  Token next_ = 1;
  std::unordered_map<Token, Wake> wakes_;
  std::unordered_map<int, Token> tokenOfTimer_;
  std::unordered_map<Token, std::function<void()>> posted_;
  Receiver receiver_{*this};  // last, so it goes first: nothing fires into what is gone
};

}  // namespace marupeko
