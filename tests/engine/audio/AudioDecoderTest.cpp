/*
 * Decodes a one-second 440 Hz tone, encoded once for the suite by ffmpeg, and measures the PCM
 * that comes back: its length, pitch and level in several output formats. Files that cannot be
 * opened and a sink that stops early cover the other ways out. The tests share the suite's
 * directory and add only files under names of their own.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Tones.h"
#include "engine/audio/AudioDecoder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class AudioDecoderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("ebrin-decoder-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(tones::makeTone(dir_ / "a440.m4a", "aac", 440, 1.0, 48000, 2));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static fs::path dir_;
};
fs::path AudioDecoderTest::dir_;

struct Target {
  int rate;
  int channels;
};

// The title music is AAC in .m4a: whatever the mixer's format, a one-second
// tone comes out one second long and at its pitch (resampled, not sped up).
TEST_F(AudioDecoderTest, M4aDecodesToPcmOfTheRightLengthAndPitch) {
  for (const Target target : {Target{44100, 2}, Target{48000, 1}, Target{22050, 2}}) {
    SCOPED_TRACE(std::to_string(target.rate) + " Hz, " + std::to_string(target.channels) + " ch");
    PcmFormat format;
    format.sampleRate = target.rate;
    format.channels = target.channels;
    std::vector<std::uint8_t> pcm;
    std::string error;
    ASSERT_TRUE(AudioDecoder::decodeFile((dir_ / "a440.m4a").string(), format, pcm, error)) << error;

    // Only whole frames may come out; otherwise the division below would round the length down
    // unnoticed.
    ASSERT_EQ(pcm.size() % format.bytesPerFrame(), 0u);
    const std::size_t frames = pcm.size() / format.bytesPerFrame();
    EXPECT_EQ(frames, static_cast<std::size_t>(target.rate));  // encoder padding cut off

    const auto left = tones::leftChannel(pcm, target.channels);
    // The first and last tenth are left out, so that the codec's edges do not disturb the count of
    // sign changes: at 44100 Hz, frames 4410 to 39690 are measured.
    EXPECT_NEAR(tones::frequency(left, frames / 10, frames - frames / 10, target.rate), 440.0, 2.0);
    EXPECT_GT(tones::peak(left, 0, frames), 0.05);
  }
}

TEST_F(AudioDecoderTest, FloatOutputMatchesTheRequestedLayout) {
  PcmFormat format;
  format.sample = PcmFormat::Sample::F32;
  std::vector<std::uint8_t> pcm;
  std::string error;
  ASSERT_TRUE(AudioDecoder::decodeFile((dir_ / "a440.m4a").string(), format, pcm, error)) << error;
  // The rate and channels are left at their defaults, 44100 Hz stereo: 44100 * 2 * 4 = 352800
  // bytes.
  EXPECT_EQ(pcm.size(), 44100u * 2 * sizeof(float));
  const auto* samples = reinterpret_cast<const float*>(pcm.data());
  float peak = 0;
  for (std::size_t i = 0; i < pcm.size() / sizeof(float); ++i) peak = std::max(peak, std::abs(samples[i]));
  EXPECT_GT(peak, 0.05f);
  EXPECT_LE(peak, 1.0f);
}

TEST_F(AudioDecoderTest, MissingAndUndecodableFilesFailWithAReason) {
  const fs::path text = dir_ / "not-audio.m4a";
  std::ofstream(text) << "this is not a sound file\n";
  const fs::path empty = dir_ / "empty.m4a";
  std::ofstream{empty};

  for (const fs::path& file : {dir_ / "missing.m4a", text, empty}) {
    SCOPED_TRACE(file.filename().string());
    std::string error;
    EXPECT_EQ(AudioDecoder::open(file.string(), PcmFormat{}, error), nullptr);
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(AudioDecoderTest, TheSinkCanStopDecoding) {
  std::string error;
  auto decoder = AudioDecoder::open((dir_ / "a440.m4a").string(), PcmFormat{}, error);
  ASSERT_NE(decoder, nullptr) << error;
  EXPECT_NEAR(decoder->durationSeconds(), 1.0, 0.01);
  std::size_t calls = 0;
  // The sink returns false on its third call, which ends the decoding; that still counts as
  // success, so decode returns true.
  EXPECT_TRUE(decoder->decode([&](const std::uint8_t*, std::size_t) { return ++calls < 3; }, error));
  EXPECT_EQ(calls, 3u);
}

}  // namespace
}  // namespace engine
