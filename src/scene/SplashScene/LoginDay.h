#pragma once

#include <cstdint>

namespace ebrin {

// The once-a-day rule of the login roulette. Days are the server's, in UTC:
// a time in seconds since the Unix epoch divided by 86400. The day of the
// last roulette is kept under "kUnixKey" as a 32-bit float. Functions of
// their arguments alone: any thread.

constexpr std::uint32_t kSecondsPerDay = 86400;

std::uint32_t serverDay(std::uint32_t seconds);

// The roulette is due when the server's day is later than the stored one.
// A stored value that is not a time (negative, not a number) counts as 0.
bool isRouletteDue(std::uint32_t serverTime, float storedUnixKey);

// What "kUnixKey" keeps for a roulette taken at `serverTime`: the start of
// that day. A float moves in 128-second steps at today's times, so the time
// itself could round into the next day; every day's start is a multiple of
// 128 seconds and held exactly (until 2038).
float rouletteStamp(std::uint32_t serverTime);

}  // namespace ebrin
