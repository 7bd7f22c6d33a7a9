/*
 * Turns a sample layout and a length of time into byte counts, rounded to whole frames.
 */
#include "engine/audio/PcmFormat.h"

#include <cmath>

namespace engine {

std::size_t PcmFormat::bytesPerSample() const {
  switch (sample) {
    case Sample::U8:
      return 1;
    case Sample::S16:
      return 2;
    case Sample::S32:
    case Sample::F32:
      return 4;
  }
  return 2;
}

std::size_t PcmFormat::bytesForSeconds(double seconds) const {
  // Negated so that NaN gives 0 as well.
  if (!(seconds > 0)) return 0;
  return static_cast<std::size_t>(std::llround(seconds * sampleRate)) * bytesPerFrame();
}

}  // namespace engine
