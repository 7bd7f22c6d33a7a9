#include "io/Executor.h"

#include <string>
#include <utility>

#include "engine/core/Director.h"

namespace ebrin {

namespace {
const std::string kProcessKey = "ebrin.Executor.process";
}

void SchedulerProcessor::onPopFunction(std::int32_t, const std::function<void()>& function) {
  function();
}

SchedulerReceiver* SchedulerReceiver::create(Executor* executor) {
  return engine::createAutoreleased<SchedulerReceiver>(executor);
}

bool SchedulerReceiver::init(Executor* executor) {
  executor_ = executor;
  return executor_ != nullptr;
}

void SchedulerReceiver::process(float) { executor_->drain(); }

Executor* Executor::getInstance() {
  static Executor shared(engine::Director::getInstance()->getScheduler());
  return &shared;
}

Executor::Executor(engine::Scheduler* scheduler)
    : delegate_(std::make_unique<SchedulerProcessor>()),
      receiver_(SchedulerReceiver::create(this)),
      scheduler_(scheduler),
      link_(std::make_shared<Link>(Link{receiver_.get()})) {
  registerScheduler();
}

Executor::~Executor() {
  link_->receiver = nullptr;
  if (isRegistered()) {
    unregisterScheduler();
  }
}

void Executor::post(std::function<void()> function) {
  const bool mustWake = queue_.withLock([&](bool) {
    queue_.push(ThreadSafeQueue::Payload(0, std::move(function)));
    return std::exchange(sleeping_, false);
  });
  if (mustWake) {
    wake();
  }
}

// The scheduler may be touched only on the main thread, and post() may come
// from any thread: the resume travels through the scheduler's one thread-safe
// entry and happens at the start of its next update.
void Executor::wake() {
  // A wake-up dies with the scheduler's queue if the scheduler goes first, and
  // finds no receiver if the executor goes first.
  engine::Scheduler* scheduler = scheduler_.get();
  scheduler->performInMainThread([scheduler, link = link_] {
    if (link->receiver != nullptr) {
      scheduler->resumeTarget(link->receiver);
    }
  });
}

void Executor::drain() {
  ThreadSafeQueue::Payload payload;
  for (;;) {
    while (queue_.pop(payload)) {
      payload.unbox(*delegate_);
      payload.del();
    }
    // Decided under the lock: a post that lands after this sees sleeping_ and
    // wakes the receiver again, so no work is left behind.
    const bool idle = queue_.withLock([&](bool empty) {
      if (empty) {
        sleeping_ = true;
      }
      return empty;
    });
    if (idle) {
      scheduler_->pauseTarget(receiver_.get());
      return;
    }
  }
}

bool Executor::isRegistered() const {
  return scheduler_->isScheduled(kProcessKey, receiver_.get());
}

void Executor::registerScheduler() {
  SchedulerReceiver* receiver = receiver_.get();
  scheduler_->schedule([receiver](float dt) { receiver->process(dt); }, receiver, 0.0f, true,
                       kProcessKey);
  const bool pending = queue_.withLock([&](bool empty) {
    sleeping_ = empty;
    return !empty;
  });
  if (pending) {
    scheduler_->resumeTarget(receiver);
  } else {
    scheduler_->pauseTarget(receiver);
  }
}

void Executor::unregisterScheduler() { scheduler_->unscheduleAllForTarget(receiver_.get()); }

bool Executor::isIdle() const { return scheduler_->isTargetPaused(receiver_.get()); }

}  // namespace ebrin
