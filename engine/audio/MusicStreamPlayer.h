#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/PcmFormat.h"

namespace engine {

class PcmBuffer;

// Plays a PcmBuffer on SDL_mixer's music channel through its music hook, the
// one way to put our own PCM on that channel. Runs partly on the mixer's
// thread: the hook reads under the player's lock, the main thread changes the
// state under it. Playing starts once a short lead is decoded, and when the
// decoder falls behind the hook plays silence until it has a lead again, so
// a slow start never turns into stutter. The buffer must outlive its
// attachment (stop() before freeing it).
class MusicStreamPlayer {
 public:
  explicit MusicStreamPlayer(const PcmFormat& format);

  void play(const PcmBuffer* pcm, bool loop);
  void stop();
  void setPaused(bool paused);
  void setVolume(int mixVolume);  // 0..MIX_MAX_VOLUME

  // Attached and not yet past the end (also while waiting for the decoder).
  bool playing() const;

  // The SDL_mixer music hook; `self` is the player.
  static void SDLCALL mix(void* self, Uint8* stream, int len);

 private:
  void fill(Uint8* stream, std::size_t len);

  const SDL_AudioFormat sdlFormat_;
  const std::size_t leadBytes_;
  mutable std::mutex mutex_;
  const PcmBuffer* pcm_ = nullptr;
  std::size_t position_ = 0;
  bool loop_ = false;
  bool paused_ = false;
  bool buffering_ = true;
  int volume_ = 128;
  std::vector<std::uint8_t> scratch_;  // only touched by the hook
};

}  // namespace engine
