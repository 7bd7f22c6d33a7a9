/*
 * Keeps the point balance and announces changes to it. The balance is read from the settings store
 * when needed and not cached here. addPoint stores and flushes first, then posts the notification,
 * then calls the listeners, so whoever is told can already read the new balance from the store.
 */
#include "io/Watchdog.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "engine/store/SettingsStore.h"
#include "io/SettingsKeys.h"

namespace ebrin {

namespace {

constexpr std::int32_t kInitialPoints = 900;

// Gives a reference to the pointer itself, so that creating and destroying the instance change the
// same slot.
Watchdog*& sharedWatchdog() {
  static Watchdog* instance = nullptr;
  return instance;
}

}  // namespace

Watchdog* Watchdog::getInstance() {
  Watchdog*& instance = sharedWatchdog();
  if (instance == nullptr) {
    instance = new Watchdog();
  }
  return instance;
}

void Watchdog::destroyInstance() {
  delete sharedWatchdog();
  sharedWatchdog() = nullptr;
}

std::int32_t Watchdog::loadPoint() const {
  return engine::SettingsStore::getInstance()->getIntegerForKey(keys::kPointKey, kInitialPoints);
}

std::int32_t Watchdog::addPoint(std::int32_t delta) {
  const std::int32_t oldPoint = loadPoint();
  // Summed wide: a huge present must not wrap the balance around.
  const std::int64_t sum = static_cast<std::int64_t>(oldPoint) + delta;
  // With 900 stored, a delta of -1000 sums to -100 and gives 0; a sum above 2147483647 stays at
  // that limit.
  const auto newPoint = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(sum, 0, std::numeric_limits<std::int32_t>::max()));

  auto* store = engine::SettingsStore::getInstance();
  store->setIntegerForKey(keys::kPointKey, newPoint);
  store->flush();
  engine::NotificationCenter::getInstance()->postNotification(keys::kPointKey,
                                                              engine::Integer::create(newPoint));
  // A listener may unregister itself (or another) while being told.
  const std::vector<PointListener*> listeners(listeners_.begin(), listeners_.end());
  for (PointListener* listener : listeners) {
    // The copy may name a listener that an earlier one has just unregistered and destroyed. Only
    // its address is compared, so it is skipped without being touched. A listener added during the
    // loop is not in the copy and first hears of the next change.
    if (listeners_.count(listener) != 0) {
      listener->onPointChanged(oldPoint, newPoint);
    }
  }
  engine::log("change point to %lld", static_cast<long long>(sum));
  return newPoint;
}

bool Watchdog::registerPointListener(PointListener& listener) {
  return listeners_.insert(&listener).second;
}

bool Watchdog::unregisterPointListener(PointListener& listener) {
  return listeners_.erase(&listener) != 0;
}

}  // namespace ebrin
