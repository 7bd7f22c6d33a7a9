#pragma once

#include <cstddef>

namespace engine {

// The interleaved PCM layout the mixer plays. Everything we decode ourselves is
// converted into it, so the mixer never has to convert on the audio thread.
struct PcmFormat {
  enum class Sample { U8, S16, S32, F32 };

  int sampleRate = 44100;
  int channels = 2;
  Sample sample = Sample::S16;

  std::size_t bytesPerSample() const;
  std::size_t bytesPerFrame() const { return bytesPerSample() * static_cast<std::size_t>(channels); }
  std::size_t bytesForSeconds(double seconds) const;
};

}  // namespace engine
