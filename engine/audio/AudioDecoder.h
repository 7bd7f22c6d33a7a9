#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/PcmFormat.h"

namespace engine {

// Decodes one compressed audio file (AAC in .m4a, and anything else FFmpeg
// reads) into interleaved PCM of a chosen format. Opening checks that the file
// has a decodable audio stream, so a bad file fails before any thread is
// started; decoding can then run on a worker.
//
// FFmpeg lives in a module of its own (libebrin_ffmpeg.so), loaded on the
// first open or by loadModule: linked into the program, it and the libraries
// it brings cost every start some 30 ms of binding before main.
class AudioDecoder {
 public:
  // Receives the PCM in order, in whole frames; returning false stops decoding.
  using Sink = std::function<bool(const std::uint8_t* data, std::size_t bytes)>;

  // Loads the FFmpeg module now, from any thread (a worker beside the first
  // frames), so that the first open need not. False, and why, when it cannot.
  static bool loadModule(std::string* error = nullptr);

  // Nullptr and a reason when the file cannot be read or holds no audio.
  static std::unique_ptr<AudioDecoder> open(const std::string& path, const PcmFormat& format,
                                            std::string& error);
  ~AudioDecoder();
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;

  // Decodes to the end (or until the sink says stop). False and a reason on a
  // decoding error; what was delivered before the error stays delivered.
  bool decode(const Sink& sink, std::string& error);

  // The container's duration, 0 when it does not say.
  double durationSeconds() const;
  const PcmFormat& format() const { return format_; }

  // Whole-file convenience for short sounds.
  static bool decodeFile(const std::string& path, const PcmFormat& format, std::vector<std::uint8_t>& pcm,
                         std::string& error);

 private:
  struct Impl;
  AudioDecoder(std::unique_ptr<Impl> impl, const PcmFormat& format);

  std::unique_ptr<Impl> impl_;
  PcmFormat format_;
};

}  // namespace engine
