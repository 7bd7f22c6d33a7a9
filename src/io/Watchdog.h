#pragma once

#include <cstdint>
#include <set>

namespace ebrin {

// The jewel wallet. The balance lives only in the settings store ("kPointKey",
// 900 for a new installation) and never goes below zero. Main thread only.
class Watchdog {
 public:
  class PointListener {
   public:
    virtual ~PointListener() = default;
    virtual void onPointChanged(std::int32_t oldPoint, std::int32_t newPoint) = 0;
  };

  static Watchdog* getInstance();
  // Forgets every listener; the next getInstance() starts afresh.
  static void destroyInstance();

  std::int32_t loadPoint() const;
  // Adds delta, stores and flushes the new balance, posts "kPointKey" with it
  // as an engine::Integer, tells every listener, and returns it.
  std::int32_t addPoint(std::int32_t delta);

  // A listener is held at most once and not owned; it unregisters itself
  // before it is destroyed. Both return whether the set changed.
  bool registerPointListener(PointListener& listener);
  bool unregisterPointListener(PointListener& listener);

 private:
  Watchdog() = default;
  std::set<PointListener*> listeners_;
};

}  // namespace ebrin
