// The roulette's once-a-day rule on the server's days (UTC), and the day kept
// in the 32-bit float "kUnixKey".
#include "scene/SplashScene/LoginDay.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ebrin {
namespace {

// 2024-03-10 00:00:00 UTC.
constexpr std::uint32_t kDay = 1710028800;

TEST(LoginDay, TheRouletteIsDueOnceTheServersDayIsLaterThanTheStoredOne) {
  struct Case {
    std::uint32_t server;
    float stored;
    bool due;
  };
  const Case cases[] = {
      {kDay + 50000, 0, true},                                    // never taken
      {kDay + 50000, static_cast<float>(kDay + 10000), false},    // 40 000 s earlier, same day
      {kDay + 86400 + 100, static_cast<float>(kDay + 50000), true},  // a day later
      {kDay + 86399, rouletteStamp(kDay), false},                 // the last second of the day it was taken
      {kDay + 86400, rouletteStamp(kDay + 86399), true},          // midnight after the last second
      {kDay + 10, -5.0f, true},                                   // not a time: as never taken
      {0, 0, false},                                              // no answer yet: no roulette
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isRouletteDue(c.server, c.stored), c.due) << c.server << " after " << c.stored;
  }
}

TEST(LoginDay, ARouletteJustBeforeMidnightKeepsItsOwnDay) {
  const std::uint32_t lateEvening = kDay + 86400 - 30;  // 23:59:30 UTC
  // The time itself, as a float, rounds into the next day.
  EXPECT_GE(static_cast<std::uint32_t>(static_cast<float>(lateEvening)) / kSecondsPerDay, serverDay(lateEvening) + 1);
  const float stamp = rouletteStamp(lateEvening);
  EXPECT_EQ(static_cast<std::uint32_t>(stamp), kDay);
  EXPECT_FALSE(isRouletteDue(lateEvening + 20, stamp));
  EXPECT_TRUE(isRouletteDue(kDay + 86400 + 600, stamp));
}

}  // namespace
}  // namespace ebrin
