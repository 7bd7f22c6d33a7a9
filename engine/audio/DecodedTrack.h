#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/PcmBuffer.h"
#include "engine/audio/PcmFormat.h"

namespace engine {

// A track that FFmpeg decodes on its own thread into a PcmBuffer, which can
// be played while it grows. Destroying the track stops the thread.
class DecodedTrack {
 public:
  // Nullptr and a reason when the file cannot be opened as audio.
  static std::unique_ptr<DecodedTrack> start(const std::string& path, const PcmFormat& format,
                                             std::string& error);
  ~DecodedTrack();
  DecodedTrack(const DecodedTrack&) = delete;
  DecodedTrack& operator=(const DecodedTrack&) = delete;

  const PcmBuffer& pcm() const { return pcm_; }
  const std::string& path() const { return path_; }

 private:
  explicit DecodedTrack(std::string path) : path_(std::move(path)) {}

  std::string path_;
  PcmBuffer pcm_;
  std::atomic<bool> cancelled_{false};
  std::thread worker_;
};

}  // namespace engine
