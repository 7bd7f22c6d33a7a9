/*
 * Compares whole days by integer division, so the time within a day is dropped.
 */
#include "scene/SplashScene/LoginDay.h"

#include <limits>

namespace ebrin {

std::uint32_t serverDay(std::uint32_t seconds) { return seconds / kSecondsPerDay; }

bool isRouletteDue(std::uint32_t serverTime, float storedUnixKey) {
  std::uint32_t stored = 0;
  // Converting a float outside the integer's range is undefined, so large values are capped first;
  // NaN fails both comparisons and leaves 0.
  if (storedUnixKey >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
    stored = std::numeric_limits<std::uint32_t>::max();
  } else if (storedUnixKey > 0) {
    stored = static_cast<std::uint32_t>(storedUnixKey);
  }
  return serverDay(serverTime) > serverDay(stored);
}

float rouletteStamp(std::uint32_t serverTime) {
  return static_cast<float>(serverDay(serverTime) * kSecondsPerDay);
}

}  // namespace ebrin
