#pragma once

// Sound files made by ffmpeg for the audio tests, and what to measure in PCM.

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace tones {

// Runs ffmpeg with an argument vector (no shell); true when it succeeded.
inline bool ffmpeg(std::vector<std::string> args) {
  args.insert(args.begin(), {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A sine tone of `hz` for `seconds`, at `rate` Hz with `channels`, encoded by `codec`.
inline bool makeTone(const std::filesystem::path& file, const std::string& codec, double hz, double seconds,
                     int rate = 48000, int channels = 2) {
  return ffmpeg({"-f", "lavfi", "-i",
                 "sine=frequency=" + std::to_string(hz) + ":duration=" + std::to_string(seconds) +
                     ":sample_rate=" + std::to_string(rate),
                 "-ac", std::to_string(channels), "-c:a", codec, file.string()});
}

// The left channel of interleaved signed 16-bit PCM.
inline std::vector<double> leftChannel(const std::vector<std::uint8_t>& pcm, int channels) {
  std::vector<double> out;
  const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.data());
  const std::size_t frames = pcm.size() / (2 * static_cast<std::size_t>(channels));
  out.reserve(frames);
  for (std::size_t i = 0; i < frames; ++i) out.push_back(samples[i * channels] / 32768.0);
  return out;
}

// Frequency from sign changes over [begin, end).
inline double frequency(const std::vector<double>& s, std::size_t begin, std::size_t end, int rate) {
  int crossings = 0;
  for (std::size_t i = begin + 1; i < end; ++i) {
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  return crossings / 2.0 / (static_cast<double>(end - begin) / rate);
}

inline double peak(const std::vector<double>& s, std::size_t begin, std::size_t end) {
  double p = 0;
  for (std::size_t i = begin; i < end; ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// Index of the first and one past the last sample louder than `threshold`.
inline std::pair<std::size_t, std::size_t> soundingSpan(const std::vector<double>& s,
                                                        double threshold = 0.01) {
  std::size_t first = s.size(), last = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (std::abs(s[i]) > threshold) {
      first = std::min(first, i);
      last = i + 1;
    }
  }
  return {first, last};
}

// The longest run of near-silence inside [begin, end), in samples.
inline std::size_t longestGap(const std::vector<double>& s, std::size_t begin, std::size_t end,
                              double threshold = 0.01) {
  std::size_t longest = 0, run = 0;
  for (std::size_t i = begin; i < end; ++i) {
    run = std::abs(s[i]) > threshold ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

}  // namespace tones
