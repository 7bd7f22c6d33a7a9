#pragma once

#include <functional>
#include <memory>

#include "common/ObjPtr.h"
#include "engine/core/Ref.h"
#include "engine/core/Scheduler.h"
#include "io/ThreadSafeQueue.h"

namespace ebrin {

class Executor;

// Runs the function payloads it is handed; other kinds are ignored.
class SchedulerProcessor : public ThreadSafeQueue::PopDelegate {
 public:
  void onPopFunction(std::int32_t tag, const std::function<void()>& function) override;
};

// The executor's per-frame callback on the scheduler: drains the queue, then
// pauses itself until more work is posted.
class SchedulerReceiver : public engine::Ref {
 public:
  static SchedulerReceiver* create(Executor* executor);
  bool init(Executor* executor);

  void process(float dt);

 private:
  Executor* executor_ = nullptr;
};

// Hands functions to the main thread. post() may be called from any thread;
// the functions run in posting order on the scheduler's next update, each
// outside the queue's lock. Construction, destruction and the scheduler
// operations belong to the main thread.
class Executor {
 public:
  // The shared executor on the Director's scheduler; first called on the main thread.
  static Executor* getInstance();

  explicit Executor(engine::Scheduler* scheduler);
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  void post(std::function<void()> function);

  bool isRegistered() const;
  // Schedules the receiver every frame, paused until work arrives.
  void registerScheduler();
  void unregisterScheduler();

  // Whether the receiver is paused, i.e. no work is pending.
  bool isIdle() const;

 private:
  friend class SchedulerReceiver;
  void drain();
  void wake();

  // The receiver as seen by wake-ups in flight: they may outlive the executor,
  // and a worker thread must not touch engine reference counts.
  struct Link {
    SchedulerReceiver* receiver = nullptr;
  };

  ThreadSafeQueue queue_;
  std::unique_ptr<SchedulerProcessor> delegate_;
  ObjPtr<SchedulerReceiver> receiver_;
  ObjPtr<engine::Scheduler> scheduler_;
  std::shared_ptr<Link> link_;
  // Whether the receiver is (or is about to be) paused. Guarded by the queue's
  // lock, so that a post deciding to wake it cannot miss a pause in progress.
  bool sleeping_ = true;
};

}  // namespace ebrin
