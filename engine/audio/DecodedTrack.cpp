/*
 * Runs one decoder on a worker thread that appends PCM to the track's buffer until the file ends,
 * decoding fails or the destructor cancels it.
 */
#include "engine/audio/DecodedTrack.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<DecodedTrack> DecodedTrack::start(const std::string& path, const PcmFormat& format,
                                                  std::string& error) {
  std::shared_ptr<AudioDecoder> decoder = AudioDecoder::open(path, format, error);
  if (!decoder) return nullptr;
  std::unique_ptr<DecodedTrack> track(new DecodedTrack(path));
  // The worker's raw pointer stays valid because the destructor joins the thread before the
  // members go.
  DecodedTrack* self = track.get();
  self->worker_ = std::thread([self, decoder] {
    std::string why;
    const bool ok = decoder->decode(
        [self](const std::uint8_t* data, std::size_t bytes) {
          if (self->cancelled_.load(std::memory_order_relaxed)) return false;
          self->pcm_.append(data, bytes);
          return true;
        },
        why);
    const bool cancelled = self->cancelled_.load(std::memory_order_relaxed);
    if (!ok && !cancelled) {
      logError("audio: decoding %s stopped: %s", self->path_.c_str(), why.c_str());
    }
    // Called after failure and cancelling too, so that a player does not wait for more data
    // forever.
    self->pcm_.finish(ok && !cancelled);
  });
  return track;
}

DecodedTrack::~DecodedTrack() {
  cancelled_.store(true, std::memory_order_relaxed);
  if (worker_.joinable()) worker_.join();
}

}  // namespace engine
