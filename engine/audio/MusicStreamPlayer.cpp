#include "engine/audio/MusicStreamPlayer.h"

#include <SDL_mixer.h>

#include <algorithm>

#include "engine/audio/PcmBuffer.h"

namespace engine {
namespace {

SDL_AudioFormat toSdl(PcmFormat::Sample sample) {
  switch (sample) {
    case PcmFormat::Sample::U8:
      return AUDIO_U8;
    case PcmFormat::Sample::S16:
      return AUDIO_S16SYS;
    case PcmFormat::Sample::S32:
      return AUDIO_S32SYS;
    case PcmFormat::Sample::F32:
      return AUDIO_F32SYS;
  }
  return AUDIO_S16SYS;
}

}  // namespace

// A quarter of a second decodes in well under a millisecond.
MusicStreamPlayer::MusicStreamPlayer(const PcmFormat& format)
    : sdlFormat_(toSdl(format.sample)), leadBytes_(format.bytesForSeconds(0.25)) {}

void MusicStreamPlayer::play(const PcmBuffer* pcm, bool loop) {
  std::lock_guard<std::mutex> lock(mutex_);
  pcm_ = pcm;
  position_ = 0;
  loop_ = loop;
  paused_ = false;
  buffering_ = true;
}

void MusicStreamPlayer::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  pcm_ = nullptr;
  position_ = 0;
  paused_ = false;
}

void MusicStreamPlayer::setPaused(bool paused) {
  std::lock_guard<std::mutex> lock(mutex_);
  paused_ = paused;
}

void MusicStreamPlayer::setVolume(int mixVolume) {
  std::lock_guard<std::mutex> lock(mutex_);
  volume_ = std::clamp(mixVolume, 0, MIX_MAX_VOLUME);
}

bool MusicStreamPlayer::playing() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pcm_ != nullptr;
}

void SDLCALL MusicStreamPlayer::mix(void* self, Uint8* stream, int len) {
  if (len > 0) static_cast<MusicStreamPlayer*>(self)->fill(stream, static_cast<std::size_t>(len));
}

// The mixer has already silenced `stream`; music goes in before the effects.
void MusicStreamPlayer::fill(Uint8* stream, std::size_t len) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pcm_ == nullptr || paused_) return;
  if (buffering_) {
    if (!pcm_->finished() && pcm_->size() < position_ + leadBytes_) return;
    buffering_ = false;
  }
  if (scratch_.size() < len) scratch_.resize(len);

  std::size_t written = 0;
  while (written < len) {
    // Asked before reading: once the decoder has finished, a read sees all it
    // wrote, so nothing it appended at the last moment is taken for the end.
    const bool finished = pcm_->finished();
    const std::size_t got = pcm_->read(position_, scratch_.data() + written, len - written);
    position_ += got;
    written += got;
    if (got > 0) continue;
    if (!finished) {
      buffering_ = true;  // the decoder is behind: silence until it is ahead again
      break;
    }
    if (loop_ && position_ > 0) {
      position_ = 0;
      continue;
    }
    pcm_ = nullptr;  // played to the end (or nothing decodable)
    break;
  }
  if (written > 0) {
    SDL_MixAudioFormat(stream, scratch_.data(), sdlFormat_, static_cast<Uint32>(written), volume_);
  }
}

}  // namespace engine
