/*
 * Decodes audio through a table of functions fetched from a shared library at run time, so FFmpeg
 * is not called directly here. The first caller of loadModule or open triggers the load, and every
 * later one gets the same table or the same stored error. Each opened decoder pairs that table
 * with an opaque handle, through which decoding, duration and closing go.
 */
#include "engine/audio/AudioDecoder.h"

#include <dlfcn.h>

#include "engine/audio/DecoderModule.h"

namespace engine {
namespace {

constexpr const char* kModuleName = "libebrin_ffmpeg.so";

struct Module {
  const DecoderModule* table = nullptr;
  std::string error;
};

// Loaded once, by the first thread that asks; the module stays for the process.
const Module& module() {
  // A function-local static makes concurrent first callers wait for one load. A failure is kept
  // too, so later calls do not retry.
  static const Module loaded = [] {
    Module m;
    // The module built beside this program, else one on the library path
    // (an installed program, an Android package).
    void* handle = nullptr;
#ifdef EBRIN_FFMPEG_MODULE
    handle = dlopen(EBRIN_FFMPEG_MODULE, RTLD_NOW | RTLD_LOCAL);
#endif
    if (!handle) handle = dlopen(kModuleName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      // dlerror may return null, which std::string must not be built from.
      const char* why = dlerror();
      m.error = std::string("cannot load the FFmpeg decoder ") + kModuleName + ": " + (why ? why : "not found");
      return m;
    }
    auto entry = reinterpret_cast<const DecoderModule* (*)()>(dlsym(handle, "ebrinDecoderModule"));
    m.table = entry ? entry() : nullptr;
    if (!m.table) m.error = std::string(kModuleName) + " is not the FFmpeg decoder of this program";
    return m;
  }();
  return loaded;
}

}  // namespace

struct AudioDecoder::Impl {
  const DecoderModule* table;
  void* decoder;
  // Needs the module still loaded, which holds because the handle is never passed to dlclose.
  ~Impl() { table->close(decoder); }
};

AudioDecoder::AudioDecoder(std::unique_ptr<Impl> impl, const PcmFormat& format)
    : impl_(std::move(impl)), format_(format) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
AudioDecoder::~AudioDecoder() = default;

bool AudioDecoder::loadModule(std::string* error) {
  const Module& m = module();
  if (!m.table && error) *error = m.error;
  return m.table != nullptr;
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::string& path, const PcmFormat& format,
                                                 std::string& error) {
  const Module& m = module();
  if (!m.table) {
    error = m.error;
    return nullptr;
  }
  void* decoder = m.table->open(path, format, error);
  if (!decoder) return nullptr;
  return std::unique_ptr<AudioDecoder>(new AudioDecoder(std::unique_ptr<Impl>(new Impl{m.table, decoder}), format));
}

bool AudioDecoder::decode(const Sink& sink, std::string& error) { return impl_->table->decode(impl_->decoder, sink, error); }

double AudioDecoder::durationSeconds() const { return impl_->table->durationSeconds(impl_->decoder); }

bool AudioDecoder::decodeFile(const std::string& path, const PcmFormat& format, std::vector<std::uint8_t>& pcm,
                              std::string& error) {
  auto decoder = open(path, format, error);
  if (!decoder) return false;
  // Cleared only after a successful open, so a failed one leaves the caller's buffer untouched.
  pcm.clear();
  // The 4096 spare frames, 16384 bytes at 4 bytes per frame, leave room if decoding yields
  // slightly more than the stated duration; insert still grows the buffer beyond that.
  pcm.reserve(format.bytesForSeconds(decoder->durationSeconds()) + format.bytesPerFrame() * 4096);
  return decoder->decode(
      [&pcm](const std::uint8_t* data, std::size_t bytes) {
        pcm.insert(pcm.end(), data, data + bytes);
        return true;
      },
      error);
}

}  // namespace engine
