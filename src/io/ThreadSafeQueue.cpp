/*
 * Passes tagged values from pushing threads to whoever pops them. push appends under the lock; pop
 * moves the front payload out and, when given a delegate, calls the method for its kind once the
 * lock is released. A payload's kind is simply the index of the alternative its variant holds, so
 * the Kind numbers and the order of the variant's types must change together. Moving from a
 * payload empties it, which the pop path relies on.
 */
#include "io/ThreadSafeQueue.h"

#include <utility>

namespace ebrin {

void ThreadSafeQueue::PopDelegate::onPopString(std::int32_t, const std::string&) {}
void ThreadSafeQueue::PopDelegate::onPopFunction(std::int32_t, const std::function<void()>&) {}
void ThreadSafeQueue::PopDelegate::onPopInteger(std::int32_t, std::int32_t) {}
void ThreadSafeQueue::PopDelegate::onPopFloat(std::int32_t, float) {}
void ThreadSafeQueue::PopDelegate::onPopBinary(std::int32_t, const std::vector<char>&) {}
void ThreadSafeQueue::PopDelegate::onPopArray(std::int32_t, engine::Array*) {}
void ThreadSafeQueue::PopDelegate::onPopObject(std::int32_t, engine::Ref*) {}

using Payload = ThreadSafeQueue::Payload;

// The alternative is named by its index instead of being deduced from the argument, so the kind is
// fixed by the constructor chosen.
Payload::Payload(std::int32_t tag, std::string value)
    : tag_(tag), value_(std::in_place_index<String>, std::move(value)) {}
Payload::Payload(std::int32_t tag, std::function<void()> value)
    : tag_(tag), value_(std::in_place_index<Function>, std::move(value)) {}
Payload::Payload(std::int32_t tag, std::int32_t value)
    : tag_(tag), value_(std::in_place_index<Integer>, value) {}
Payload::Payload(std::int32_t tag, float value)
    : tag_(tag), value_(std::in_place_index<Float>, value) {}
Payload::Payload(std::int32_t tag, std::vector<char> value)
    : tag_(tag), value_(std::in_place_index<Binary>, std::move(value)) {}
Payload::Payload(std::int32_t tag, engine::Array* value)
    : tag_(tag), value_(std::in_place_index<Array>, value) {}
Payload::Payload(std::int32_t tag, engine::Ref* value)
    : tag_(tag), value_(std::in_place_index<Object>, value) {}

Payload::Payload(Payload&& other) noexcept
    : tag_(other.tag_), value_(std::move(other.value_)) {
  // A moved-from variant still holds its old alternative, so without this the source would go on
  // reporting its former kind and tag.
  other.del();
}

Payload& Payload::operator=(const Payload& other) {
  // On self-assignment del() would destroy the value before it could be copied.
  if (this != &other) {
    del();
    tag_ = other.tag_;
    value_ = other.value_;
  }
  return *this;
}

Payload& Payload::operator=(Payload&& other) noexcept {
  if (this != &other) {
    del();
    tag_ = other.tag_;
    value_ = std::move(other.value_);
    other.del();
  }
  return *this;
}

std::string Payload::typeString() const {
  switch (kind()) {
    case None:
      return "nullptr_t";
    case String:
      return "std::string";
    case Function:
      return "std::function<void()>";
    case Integer:
      return "int";
    case Float:
      return "float";
    case Binary:
      return "std::vector<char>";
    case Array:
      return "engine::Array*";
    case Object:
      return "engine::Ref*";
  }
  // Reached only for an index outside the enum, such as that of a variant left without a value by
  // an exception.
  return std::string();
}

void Payload::unbox(PopDelegate& delegate) const {
  switch (kind()) {
    case None:
      return;
    case String:
      return delegate.onPopString(tag_, std::get<String>(value_));
    case Function:
      return delegate.onPopFunction(tag_, std::get<Function>(value_));
    case Integer:
      return delegate.onPopInteger(tag_, std::get<Integer>(value_));
    case Float:
      return delegate.onPopFloat(tag_, std::get<Float>(value_));
    case Binary:
      return delegate.onPopBinary(tag_, std::get<Binary>(value_));
    case Array:
      // The delegate gets a borrowed pointer. To keep the object beyond the call it needs a
      // reference of its own, since the payload's goes with the payload.
      return delegate.onPopArray(tag_, std::get<Array>(value_).get());
    case Object:
      return delegate.onPopObject(tag_, std::get<Object>(value_).get());
  }
}

void Payload::del() {
  value_.emplace<None>();
  tag_ = 0;
}

void ThreadSafeQueue::push(Payload payload) {
  // The mutex is recursive, so a function run by withLock may push on the same thread without
  // deadlock.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  queue_.push_back(std::move(payload));
}

bool ThreadSafeQueue::pop(Payload& out) {
  // The payload leaves under the lock but is destroyed outside it: releasing
  // an engine object may run its destructor, which is user code.
  Payload taken;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (queue_.empty()) {
      return false;
    }
    // `taken` was None and the move empties the front, so neither this line nor pop_front destroys
    // a value under the lock.
    taken = std::move(queue_.front());
    queue_.pop_front();
  }
  // Whatever `out` held before is destroyed here. On an empty queue `out` is left as it was.
  out = std::move(taken);
  return true;
}

bool ThreadSafeQueue::pop(PopDelegate& delegate) {
  Payload payload;
  if (!pop(payload)) {
    return false;
  }
  // The payload has already left the queue, so the delegate may push or pop, and the payload is
  // not delivered again if the delegate throws.
  payload.unbox(delegate);
  return true;
}

bool ThreadSafeQueue::pop() {
  Payload dropped;
  return pop(dropped);
}

// The answer can be out of date as soon as the lock is released; use withLock when a decision
// depends on it.
bool ThreadSafeQueue::empty() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return queue_.empty();
}

std::size_t ThreadSafeQueue::size() const {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return queue_.size();
}

}  // namespace ebrin
