// The FFmpeg side of AudioDecoder, built as a module of its own
// (libebrin_ffmpeg.so) that AudioDecoder loads when first needed: FFmpeg
// brings some seventy libraries, which would otherwise be loaded and bound
// before main. Any thread; one decoder on one thread at a time.
#include "engine/audio/DecoderModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace engine {
namespace {

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Picks the packed formats, not the planar ones, because convert() gives the resampler a single
// output pointer.
AVSampleFormat toAv(PcmFormat::Sample sample) {
  switch (sample) {
    case PcmFormat::Sample::U8:
      return AV_SAMPLE_FMT_U8;
    case PcmFormat::Sample::S16:
      return AV_SAMPLE_FMT_S16;
    case PcmFormat::Sample::S32:
      return AV_SAMPLE_FMT_S32;
    case PcmFormat::Sample::F32:
      return AV_SAMPLE_FMT_FLT;
  }
  return AV_SAMPLE_FMT_S16;
}

// FFmpeg writes its own diagnostics to stderr; we report failures ourselves.
void quietFfmpegOnce() {
  // Decoders may be opened on several threads at once, and the log level belongs to the whole
  // process.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// FFmpeg's free functions take the address of a pointer so they can null it; here they null the
// deleter's own copy. The deleters below work the same way.
struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
  void operator()(SwrContext* c) const { swr_free(&c); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// Everything one opened file needs: openDecoder() fills it, decode() runs it and closeDecoder()
// deletes it. The smart pointers free whatever was set up when opening fails halfway.
struct Decoder {
  PcmFormat format;
  std::unique_ptr<AVFormatContext, FormatCloser> container;
  std::unique_ptr<AVCodecContext, CodecFreer> codec;
  std::unique_ptr<SwrContext, SwrFreer> resampler;
  int stream = -1;
  std::vector<std::uint8_t> out;  // reused conversion buffer
  // Encoders pad the last frame (AAC by up to a frame); containers that know
  // the exact length let us cut the padding off, so loops meet seamlessly.
  std::size_t limitBytes = SIZE_MAX;
  std::size_t deliveredBytes = 0;

  // Converts `frames` input frames (nullptr input flushes) and hands the result on.
  bool convert(const std::uint8_t** input, int frames, const AudioDecoder::Sink& sink, std::string& error) {
    // An upper bound that includes samples the resampler still holds, so the buffer can take all
    // the output of this call. With no new input it covers just the held samples.
    const int capacity = swr_get_out_samples(resampler.get(), frames);
    if (capacity < 0) {
      error = avError(capacity);
      return false;
    }
    if (capacity == 0) return true;
    out.resize(static_cast<std::size_t>(capacity) * format.bytesPerFrame());
    std::uint8_t* target = out.data();
    const int produced = swr_convert(resampler.get(), &target, capacity, input, frames);
    if (produced < 0) {
      error = avError(produced);
      return false;
    }
    std::size_t bytes = static_cast<std::size_t>(produced) * format.bytesPerFrame();
    // deliveredBytes never passes limitBytes, so the subtraction cannot wrap. With a limit of 1000
    // and 900 delivered, a block of 400 is cut to 100; later blocks come to 0 and return true
    // without calling the sink.
    bytes = std::min(bytes, limitBytes - deliveredBytes);
    if (bytes == 0) return true;
    deliveredBytes += bytes;
    // A false from the sink leaves `error` untouched, which is how decode() tells a stop from a
    // failure.
    return sink(out.data(), bytes);
  }
};

void* openDecoder(const std::string& path, const PcmFormat& format, std::string& error) {
  quietFfmpegOnce();
  auto impl = std::make_unique<Decoder>();
  impl->format = format;

  AVFormatContext* rawContainer = nullptr;
  int rc = avformat_open_input(&rawContainer, path.c_str(), nullptr, nullptr);
  if (rc < 0) {
    error = avError(rc);
    return nullptr;
  }
  impl->container.reset(rawContainer);
  if ((rc = avformat_find_stream_info(rawContainer, nullptr)) < 0) {
    error = avError(rc);
    return nullptr;
  }

  const AVCodec* decoder = nullptr;
  impl->stream = av_find_best_stream(rawContainer, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  // A negative stream index is an FFmpeg error code, so it must be ruled out before it is used to
  // index the streams.
  if (impl->stream < 0 || decoder == nullptr) {
    error = impl->stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its audio stream" : "no audio stream";
    return nullptr;
  }

  impl->codec.reset(avcodec_alloc_context3(decoder));
  if (!impl->codec) {
    error = "out of memory";
    return nullptr;
  }
  AVCodecContext* codec = impl->codec.get();
  if ((rc = avcodec_parameters_to_context(codec, rawContainer->streams[impl->stream]->codecpar)) < 0 ||
      (rc = avcodec_open2(codec, decoder, nullptr)) < 0) {
    error = avError(rc);
    return nullptr;
  }
  if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0) {
    error = "audio stream without sample rate or channels";
    return nullptr;
  }

  AVChannelLayout inLayout;
  // Here the stream gives a channel count but no speaker order, so the usual layout for that count
  // is assumed.
  if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&inLayout, codec->ch_layout.nb_channels);
  } else {
    av_channel_layout_copy(&inLayout, &codec->ch_layout);
  }
  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, format.channels);
  SwrContext* rawResampler = nullptr;
  rc = swr_alloc_set_opts2(&rawResampler, &outLayout, toAv(format.sample), format.sampleRate, &inLayout,
                           codec->sample_fmt, codec->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&inLayout);
  av_channel_layout_uninit(&outLayout);
  // Taken over before rc is checked, so that a context whose swr_init fails is freed too.
  impl->resampler.reset(rawResampler);
  if (rc < 0 || (rc = swr_init(rawResampler)) < 0) {
    error = avError(rc);
    return nullptr;
  }
  const AVStream* audio = rawContainer->streams[impl->stream];
  // A duration estimated by other means, such as from the bit rate, could fall short and cut real
  // audio, so then no limit is set. With a time base of 1/44100, a duration of 441000 is 10 s; in
  // 44100 Hz stereo S16 that is 441000 frames of 4 bytes, a limit of 1764000.
  if (rawContainer->duration_estimation_method == AVFMT_DURATION_FROM_STREAM && audio->duration > 0) {
    impl->limitBytes =
        format.bytesForSeconds(static_cast<double>(audio->duration) * av_q2d(audio->time_base));
  }
  // Ownership passes to the caller, who must give the pointer to closeDecoder().
  return impl.release();
}

// Prefers the stream's own duration, counted in its time base, to the container's, counted in
// AV_TIME_BASE units. 0 means that neither is known.
double durationSeconds(const void* opened) {
  const auto* decoder = static_cast<const Decoder*>(opened);
  const AVFormatContext* c = decoder->container.get();
  const AVStream* s = c->streams[decoder->stream];
  if (s->duration > 0) return static_cast<double>(s->duration) * av_q2d(s->time_base);
  if (c->duration > 0) return static_cast<double>(c->duration) / AV_TIME_BASE;
  return 0;
}

// Returns true at the end of the data and also when the sink asks to stop; false comes with a text
// in `error`. `error` must be empty on entry, or a stop by the sink would pass for a failure.
bool decode(void* opened, const AudioDecoder::Sink& sink, std::string& error) {
  auto* decoder = static_cast<Decoder*>(opened);
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  if (!packet || !frame) {
    error = "out of memory";
    return false;
  }
  AVCodecContext* codec = decoder->codec.get();

  // Drains every frame the decoder has ready; false when the sink stopped or on error.
  bool stopped = false;
  auto drain = [&]() -> bool {
    for (;;) {
      const int rc = avcodec_receive_frame(codec, frame.get());
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) {
        error = avError(rc);
        return false;
      }
      // extended_data reaches every plane, even when planar audio has more channels than the
      // frame's fixed data array holds.
      const bool ok =
          decoder->convert(const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples, sink, error);
      av_frame_unref(frame.get());
      if (!ok) {
        stopped = error.empty();
        return false;
      }
    }
  };

  for (;;) {
    int rc = av_read_frame(decoder->container.get(), packet.get());
    if (rc == AVERROR_EOF) break;
    if (rc < 0) {
      error = avError(rc);
      return false;
    }
    // Packets of other streams, such as cover art, still hold a reference that must be dropped
    // before the next read.
    if (packet->stream_index != decoder->stream) {
      av_packet_unref(packet.get());
      continue;
    }
    rc = avcodec_send_packet(codec, packet.get());
    av_packet_unref(packet.get());
    // A damaged packet is skipped, as players do; the rest of the track still plays.
    if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) {
      error = avError(rc);
      return false;
    }
    if (!drain()) return stopped;
  }
  // A null packet tells the codec that the input has ended; it then gives out the frames it was
  // holding back, until drain() sees AVERROR_EOF.
  avcodec_send_packet(codec, nullptr);
  if (!drain()) return stopped;
  // What the resampler still holds (its filter delay).
  if (!decoder->convert(nullptr, 0, sink, error)) return error.empty();
  return true;
}

// The cast back matters: deleting through void* would not run the destructor that frees the FFmpeg
// objects.
void closeDecoder(void* opened) { delete static_cast<Decoder*>(opened); }

}  // namespace
}  // namespace engine

// C linkage keeps the symbol's name unmangled and default visibility exports it, so it can be
// looked up by name in the loaded library. The table is filled by position, so its entries must
// keep the order of DecoderModule's fields.
extern "C" __attribute__((visibility("default"))) const engine::DecoderModule* ebrinDecoderModule() {
  static const engine::DecoderModule module{&engine::openDecoder, &engine::decode, &engine::durationSeconds,
                                            &engine::closeDecoder};
  return &module;
}
