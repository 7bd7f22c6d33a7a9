#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Value.h"
#include "engine/core/Ref.h"

namespace ebrin {

// A first-in, first-out queue of typed payloads that any thread may push to.
// Whoever pops hands each payload to a delegate method chosen by its kind;
// no user code runs while the queue's lock is held.
class ThreadSafeQueue {
 public:
  // Receives popped payloads; every method does nothing unless overridden.
  class PopDelegate {
   public:
    virtual ~PopDelegate() = default;
    virtual void onPopString(std::int32_t tag, const std::string& value);
    virtual void onPopFunction(std::int32_t tag, const std::function<void()>& value);
    virtual void onPopInteger(std::int32_t tag, std::int32_t value);
    virtual void onPopFloat(std::int32_t tag, float value);
    virtual void onPopBinary(std::int32_t tag, const std::vector<char>& value);
    virtual void onPopArray(std::int32_t tag, engine::Array* value);
    virtual void onPopObject(std::int32_t tag, engine::Ref* value);
  };

  // A tagged value of one of the kinds below. Engine objects are held by one
  // reference of the payload's own, taken on construction and on copy.
  class Payload {
   public:
    enum Kind : std::int32_t {
      None = 0,
      String = 1,
      Function = 2,
      Integer = 3,
      Float = 4,
      Binary = 5,
      Array = 6,
      Object = 7,
    };

    Payload() = default;
    Payload(std::int32_t tag, std::string value);
    Payload(std::int32_t tag, std::function<void()> value);
    Payload(std::int32_t tag, std::int32_t value);
    Payload(std::int32_t tag, float value);
    Payload(std::int32_t tag, std::vector<char> value);
    Payload(std::int32_t tag, engine::Array* value);
    Payload(std::int32_t tag, engine::Ref* value);

    Payload(const Payload&) = default;
    Payload(Payload&& other) noexcept;
    Payload& operator=(const Payload& other);
    Payload& operator=(Payload&& other) noexcept;
    ~Payload() = default;

    std::int32_t tag() const { return tag_; }
    Kind kind() const { return static_cast<Kind>(value_.index()); }
    // "nullptr_t", "std::string", "std::function<void()>", "int", "float",
    // "std::vector<char>", "engine::Array*", "engine::Ref*".
    std::string typeString() const;

    // Calls the delegate method of this payload's kind; a None payload calls nothing.
    void unbox(PopDelegate& delegate) const;
    // Destroys the value (releasing an engine object) and resets to None, tag 0.
    void del();

   private:
    using Value = std::variant<std::monostate, std::string, std::function<void()>, std::int32_t,
                               float, std::vector<char>, engine::RefPtr<engine::Array>,
                               engine::RefPtr<engine::Ref>>;
    std::int32_t tag_ = 0;
    Value value_;
  };

  void push(Payload payload);

  // Moves the front payload into `out`; false when the queue is empty.
  bool pop(Payload& out);
  // Pops one payload and unboxes it to the delegate outside the lock.
  bool pop(PopDelegate& delegate);
  // Drops the front payload unrun.
  bool pop();

  bool empty() const;
  std::size_t size() const;

  // Runs f(queue-is-empty) under the queue's lock, so that a decision taken on
  // emptiness cannot race with a push.
  template <typename F>
  auto withLock(F&& f) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return f(queue_.empty());
  }

 private:
  mutable std::recursive_mutex mutex_;
  std::deque<Payload> queue_;
};

}  // namespace ebrin
