#pragma once
// Intrusive counted handles for objects that are not engine nodes but must
// outlive asynchronous work: a gallery holder lives while the reading scene,
// a load in flight, an icon download or a tap handler still holds a handle to
// it. Main thread only; the counts are plain integers.

#include <cstdint>
#include <utility>

#include "common/Exception.h"

namespace ebrin {

namespace internal {

// What a weak reference would look at once its object has died. Nothing
// makes weak references yet; the record is only told of the death.
class WeakHandlerEntity {
 public:
  // Marks the object dead; the record goes once no weak reference points at it.
  void notifyDead() {
    dead = true;
    if (weakReferences == 0) {
      delete this;
    }
  }

  bool dead = false;
  int weakReferences = 0;
};

}  // namespace internal

template <class T, bool ThreadSafe>
class HandlerBody;

// The base of an object owned through Handler<T> (T is the derived class).
// It starts with no reference; the first handle is made with incref(true),
// and the object deletes itself when the last handle goes.
template <class T>
class HandlerBody<T, false> {
 public:
  HandlerBody() = default;
  HandlerBody(const HandlerBody&) = delete;
  HandlerBody& operator=(const HandlerBody&) = delete;
  virtual ~HandlerBody() = default;

  // One more handle. `creating`: the first handle of a new object; any
  // other count then is a bug, and the count stays as it was.
  void incref(bool creating) {
    const std::int32_t previous = refcount++;
    if (creating && previous != 0) {
      refcount = previous;
      EBRIN_THROW("[BUG] Handler created, but refcount = %d, not zero.", previous);
    }
  }

  // One handle fewer; the last one deletes the object.
  void decref() {
    const std::int32_t now = --refcount;
    if (now < 0) {
      EBRIN_THROW("[BUG] Handler refcount = %d < 0", now);
    }
    if (now == 0 && !dead) {
      dead = true;
      if (weak != nullptr) {
        std::exchange(weak, nullptr)->notifyDead();
      }
      delete this;
    }
  }

  std::int32_t getRefcount() const { return refcount; }

 private:
  std::int32_t refcount = 0;
  bool dead = false;
  internal::WeakHandlerEntity* weak = nullptr;
};

// A counted handle to a T derived from HandlerBody<T, false>, or none.
template <class T>
class Handler {
 public:
  Handler() = default;
  Handler(const Handler& other) : body(other.body) {
    if (body != nullptr) {
      body->incref(false);
    }
  }
  Handler(Handler&& other) noexcept : body(std::exchange(other.body, nullptr)) {}
  Handler& operator=(Handler other) noexcept {
    std::swap(body, other.body);
    return *this;
  }
  ~Handler() { reset(); }

  // The first handle of a new object.
  static Handler adopt(T* created) { return take(created, true); }

  // A handle to an object that handles own already (an object handing out
  // handles to itself).
  static Handler __internal__fromRawPointerWithoutCheck(T* owned) { return take(owned, false); }

  void reset() {
    if (T* old = std::exchange(body, nullptr)) {
      old->decref();
    }
  }

  T* get() const { return body; }
  T* operator->() const { return body; }
  T& operator*() const { return *body; }
  explicit operator bool() const { return body != nullptr; }

 private:
  static Handler take(T* object, bool creating) {
    Handler handle;
    if (object != nullptr) {
      object->incref(creating);
      handle.body = object;
    }
    return handle;
  }

  T* body = nullptr;
};

}  // namespace ebrin
