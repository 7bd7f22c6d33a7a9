#pragma once
// The table of functions by which AudioDecoder reaches FFmpeg in its module
// (libebrin_ffmpeg.so, engine/audio/ffmpeg). The module and the engine are
// built together, so C++ types cross between them. A decoder that open
// returns is the caller's until it hands it to close; any thread, one
// decoder on one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/PcmFormat.h"

namespace engine {

struct DecoderModule {
  // A decoder of the file's audio, or nullptr and a reason.
  void* (*open)(const std::string& path, const PcmFormat& format, std::string& error);
  bool (*decode)(void* decoder, const AudioDecoder::Sink& sink, std::string& error);
  double (*durationSeconds)(const void* decoder);
  void (*close)(void* decoder);
};

}  // namespace engine

// What the module exports.
extern "C" const engine::DecoderModule* ebrinDecoderModule();
