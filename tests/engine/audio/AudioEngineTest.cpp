/*
 * Drives the audio engine through its singleton and checks it in two ways. Some tests ask for its
 * state directly; others run it on SDL's disk driver, which writes the mix to a raw file, and then
 * measure length, pitch, gaps and level in those samples. For a capture the engine must be created
 * after the driver variables are set and destroyed before the file is read, so the capture helper
 * tears it down on both sides. Waits poll against a deadline, because playback ends in its own
 * time. TearDown destroys the instance, so the next test starts with a new engine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Tones.h"
#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Polls every 2 ms until `done` holds, and gives false once the deadline has passed. The predicate
// runs on the calling thread, so it may also drive work, as the tests that update a scheduler
// inside it do.
template <class Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Copied into a string, because the setenv below may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was unset or empty before ends up unset.
    if (old_.empty()) {
      ::unsetenv(name_);
    } else {
      ::setenv(name_, old_.c_str(), 1);
    }
  }

 private:
  // Kept as a pointer, not copied: the name must outlive the object, as a string literal does.
  const char* name_;
  std::string old_;
};

class AudioEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("ebrin-audio-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ASSERT_TRUE(tones::makeTone(dir_ / "a440.m4a", "aac", 440, 1.0));
    ASSERT_TRUE(tones::makeTone(dir_ / "a440.ogg", "libvorbis", 440, 1.0));
    ASSERT_TRUE(tones::makeTone(dir_ / "click.wav", "pcm_s16le", 1000, 0.5));
    // Long enough, at 30 seconds, for a test to act while it is still being decoded or played.
    ASSERT_TRUE(tones::makeTone(dir_ / "long.m4a", "aac", 330, 30.0));
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  void TearDown() override { AudioEngine::destroyInstance(); }

  static std::string file(const char* name) { return (dir_ / name).string(); }

  // Plays through SDL's disk driver and returns the left channel of the mix.
  template <class Play>
  std::vector<double> capture(Play play) {
    // The engine is fetched inside the lambda, after captureFromStart has set the driver
    // variables. Fetched any earlier, it would be an instance that captureFromStart then destroys.
    return captureFromStart([&] { play(*AudioEngine::getInstance()); });
  }
  // The same, with the engine made by `play` itself.
  template <class Play>
  std::vector<double> captureFromStart(Play play) {
    AudioEngine::destroyInstance();
    const fs::path raw = dir_ / "mix.raw";
    {
      ScopedEnv driver("SDL_AUDIODRIVER", "disk");
      ScopedEnv out("SDL_DISKAUDIOFILE", raw.string());
      play();
      AudioEngine::destroyInstance();  // closes, and so flushes, the capture
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return tones::leftChannel(bytes, 2);
  }

  static fs::path dir_;
};
fs::path AudioEngineTest::dir_;

// Rate of the captured mix, which is read as 16-bit stereo: four bytes a frame, so one second
// takes 176400 bytes.
constexpr int kRate = 44100;

TEST_F(AudioEngineTest, M4aMusicPlaysOnceAtItsPitchAndLength) {
  const auto mix = capture([](AudioEngine& audio) {
    audio.playMusic(file("a440.m4a"), false);
    EXPECT_TRUE(audio.isMusicPlaying());
    // The music must end by itself here: once the lambda returns the engine is destroyed, which
    // would cut the tone short.
    EXPECT_TRUE(waitUntil([&] { return !audio.isMusicPlaying(); }));
  });
  const auto [begin, end] = tones::soundingSpan(mix);
  ASSERT_LT(begin, end);
  EXPECT_NEAR(static_cast<double>(end - begin) / kRate, 1.0, 0.01);
  EXPECT_NEAR(tones::frequency(mix, begin, end, kRate), 440.0, 2.0);
  // A 440 Hz sine crosses zero about every 50 samples and stays under the threshold for only a few
  // of them, so 20 quiet samples in a row mean a dropout.
  EXPECT_LT(tones::longestGap(mix, begin, end), 20u);
}

TEST_F(AudioEngineTest, LoopingMusicRepeatsWithoutAGap) {
  const auto mix = capture([](AudioEngine& audio) {
    audio.playMusic(file("a440.m4a"), true);
    // The disk driver consumes the mix in real time: wait for 2.5 passes.
    const fs::path raw = dir_ / "mix.raw";
    EXPECT_TRUE(waitUntil([&] {
      std::error_code ec;
      // 3.5 * 44100 * 4 = 617400 bytes, or 3.5 seconds of mix. The length check below asks for 2.5
      // seconds of sound, which leaves one second for silence before the music starts.
      return fs::file_size(raw, ec) > static_cast<std::uintmax_t>(3.5 * kRate * 4);
    }));
    EXPECT_TRUE(audio.isMusicPlaying());
  });
  const auto [begin, end] = tones::soundingSpan(mix);
  ASSERT_GT(end - begin, static_cast<std::size_t>(2.5 * kRate));
  EXPECT_LT(tones::longestGap(mix, begin, end), 20u);
  EXPECT_NEAR(tones::frequency(mix, begin, end, kRate), 440.0, 2.0);
}

TEST_F(AudioEngineTest, MusicVolumeScalesTheMix) {
  std::vector<std::uint8_t> pcm;
  std::string error;
  ASSERT_TRUE(AudioDecoder::decodeFile(file("a440.m4a"), PcmFormat{}, pcm, error)) << error;
  const auto source = tones::leftChannel(pcm, 2);
  // The reference level comes from the same file decoded without the mixer, so what the encoder
  // did to the level does not enter the comparison.
  const double full = tones::peak(source, 0, source.size());

  const auto mix = capture([](AudioEngine& audio) {
    audio.setMusicVolume(0.5f);
    audio.playMusic(file("a440.m4a"), false);
    EXPECT_TRUE(waitUntil([&] { return !audio.isMusicPlaying(); }));
  });
  EXPECT_NEAR(tones::peak(mix, 0, mix.size()), full * 0.5, full * 0.03);
}

TEST_F(AudioEngineTest, FormatsTheMixerReadsAndM4aBehaveAlike) {
  AudioEngine& audio = *AudioEngine::getInstance();
  for (const char* name : {"a440.ogg", "a440.m4a"}) {
    SCOPED_TRACE(name);
    audio.playMusic(file(name), true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.pauseMusic();
    // Paused music counts as not playing, so isMusicPaused is needed to tell it from stopped
    // music.
    EXPECT_FALSE(audio.isMusicPlaying());
    EXPECT_TRUE(audio.isMusicPaused());
    audio.resumeMusic();
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();  // stopped music is not resumed
    EXPECT_FALSE(audio.isMusicPlaying());
  }
}

TEST_F(AudioEngineTest, PlayingOtherMusicReplacesThePausedOne) {
  AudioEngine& audio = *AudioEngine::getInstance();
  audio.playMusic(file("a440.ogg"), true);
  audio.pauseMusic();
  // Music started over a paused one must clear the pause as well, or the new file would come up
  // silent. The later switch back to the first file is made while music plays, which covers the
  // other direction between the two formats.
  audio.playMusic(file("a440.m4a"), true);
  EXPECT_TRUE(audio.isMusicPlaying());
  EXPECT_FALSE(audio.isMusicPaused());
  audio.playMusic(file("a440.ogg"), true);
  EXPECT_TRUE(audio.isMusicPlaying());
}

TEST_F(AudioEngineTest, AMissingOrBrokenFileIsLoggedAndChangesNothing) {
  const fs::path broken = dir_ / "broken.m4a";
  std::ofstream(broken) << "not audio";
  AudioEngine& audio = *AudioEngine::getInstance();
  audio.playMusic(file("a440.m4a"), true);

  for (const std::string& path : {file("missing.m4a"), broken.string()}) {
    SCOPED_TRACE(path);
    LogCapture log;
    audio.playMusic(path, true);
    EXPECT_TRUE(audio.isMusicPlaying());  // the music that played goes on
    EXPECT_EQ(audio.playEffect(path), AudioEngine::kNoEffect);
    audio.preloadMusic(path);
    audio.preloadEffect(path);
    EXPECT_TRUE(log.contains(fs::path(path).filename().string()));
  }
}

TEST_F(AudioEngineTest, LongM4aStartsWhileItIsStillDecoding) {
  AudioEngine& audio = *AudioEngine::getInstance();
  audio.preloadMusic(file("long.m4a"));
  audio.playMusic(file("long.m4a"), false);
  // The answer is expected at once, without a wait, although 30 seconds of AAC may not be decoded
  // yet.
  EXPECT_TRUE(audio.isMusicPlaying());
  audio.stopMusic();
  // Stopping while the worker still decodes, then releasing, must not wait for it to finish.
  audio.playMusic(file("long.m4a"), false);
  audio.stopMusic(true);
  EXPECT_FALSE(audio.isMusicPlaying());
}

TEST_F(AudioEngineTest, EffectsHaveTheirOwnIds) {
  AudioEngine& audio = *AudioEngine::getInstance();
  // Decoded beforehand (FFmpeg's module loads on the first decode): the
  // half-second click is still playing when the looped tone starts.
  audio.preloadEffect(file("a440.m4a"));
  const auto wav = audio.playEffect(file("click.wav"));
  const auto m4a = audio.playEffect(file("a440.m4a"), true);
  ASSERT_NE(wav, AudioEngine::kNoEffect);
  ASSERT_NE(m4a, AudioEngine::kNoEffect);
  EXPECT_NE(wav, m4a);
  EXPECT_TRUE(audio.isEffectPlaying(wav));
  EXPECT_TRUE(audio.isEffectPlaying(m4a));

  audio.stopEffect(wav);
  EXPECT_FALSE(audio.isEffectPlaying(wav));
  EXPECT_TRUE(audio.isEffectPlaying(m4a));

  // An id that has ended never stops the sound that took its channel.
  const auto next = audio.playEffect(file("click.wav"));
  // If ids were bare channel numbers, this would silence `next` whenever it was given the channel
  // that `wav` gave up.
  audio.stopEffect(wav);
  EXPECT_TRUE(audio.isEffectPlaying(next));

  audio.stopAllEffects();
  EXPECT_FALSE(audio.isEffectPlaying(m4a));
  EXPECT_FALSE(audio.isEffectPlaying(next));
}

TEST_F(AudioEngineTest, ManyOverlappingEffectsGetChannels) {
  AudioEngine& audio = *AudioEngine::getInstance();
  audio.preloadEffect(file("click.wav"));
  std::vector<AudioEngine::EffectId> ids;
  // Looped, so that no click can end by itself after its half second and make the checks below
  // depend on timing.
  for (int i = 0; i < 40; ++i) ids.push_back(audio.playEffect(file("click.wav"), true));
  for (auto id : ids) EXPECT_TRUE(audio.isEffectPlaying(id));
  audio.unloadEffect(file("click.wav"));  // still playing: kept alive by its channels
  for (auto id : ids) EXPECT_TRUE(audio.isEffectPlaying(id));
}

TEST_F(AudioEngineTest, EffectVolumeAndPanShapeTheMix) {
  const auto mix = capture([](AudioEngine& audio) {
    audio.setEffectsVolume(0.5f);
    // The last argument is the effect's own gain, which multiplies with the volume for all
    // effects: 0.5 * 0.5 = 0.25 of the source peak. The pan before it is 0, the centre, and leaves
    // the left channel at that full product.
    const auto id = audio.playEffect(file("click.wav"), false, 1.0f, 0.0f, 0.5f);
    EXPECT_TRUE(waitUntil([&] { return !audio.isEffectPlaying(id); }));
  });
  std::vector<std::uint8_t> pcm;
  std::string error;
  ASSERT_TRUE(AudioDecoder::decodeFile(file("click.wav"), PcmFormat{}, pcm, error)) << error;
  const auto source = tones::leftChannel(pcm, 2);
  const double full = tones::peak(source, 0, source.size());
  EXPECT_NEAR(tones::peak(mix, 0, mix.size()), full * 0.25, full * 0.03);

  const auto right = capture([](AudioEngine& audio) {
    const auto id = audio.playEffect(file("click.wav"), false, 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(waitUntil([&] { return !audio.isEffectPlaying(id); }));
  });
  EXPECT_LT(tones::peak(right, 0, right.size()), full * 0.02);  // the left channel is silent
}

// Opened on a worker, the device takes over the calls made meanwhile, in
// their order: the paused music plays on once resumed, the stopped voice is
// never heard, the volume applies.
TEST_F(AudioEngineTest, CallsMadeWhileTheDeviceOpensAreCarriedOutInOrder) {
  std::vector<std::uint8_t> pcm;
  std::string error;
  ASSERT_TRUE(AudioDecoder::decodeFile(file("a440.m4a"), PcmFormat{}, pcm, error)) << error;
  const auto source = tones::leftChannel(pcm, 2);
  const double full = tones::peak(source, 0, source.size());

  RefPtr<Scheduler> scheduler(Scheduler::create());
  const auto mix = captureFromStart([&] {
    // Called inside the capture and before the first getInstance, so the driver variables are
    // already set when the worker opens the device.
    AudioEngine::openInBackground(*scheduler);
    AudioEngine& audio = *AudioEngine::getInstance();
    audio.setMusicVolume(0.5f);
    audio.playMusic(file("a440.m4a"), false);
    audio.pauseMusic();
    // Nothing has updated the scheduler yet, so these answers come before the device is taken over
    // and must already reflect the calls made.
    EXPECT_TRUE(audio.isMusicPaused());
    EXPECT_FALSE(audio.isMusicPlaying());
    audio.resumeMusic();
    const auto voice = audio.playEffect(file("click.wav"));
    EXPECT_NE(voice, AudioEngine::kNoEffect);
    EXPECT_TRUE(audio.isEffectPlaying(voice));
    audio.stopEffect(voice);
    EXPECT_FALSE(audio.isEffectPlaying(voice));
    EXPECT_TRUE(audio.isMusicPlaying());
    // The scheduler's frames take the device over; the music then plays out.
    EXPECT_TRUE(waitUntil([&] {
      scheduler->update(1.0f / 60);
      return !audio.isMusicPlaying();
    }));
  });
  const auto [begin, end] = tones::soundingSpan(mix);
  ASSERT_LT(begin, end);
  EXPECT_NEAR(static_cast<double>(end - begin) / kRate, 1.0, 0.01);
  EXPECT_NEAR(tones::frequency(mix, begin, end, kRate), 440.0, 2.0);
  // Had the stopped click been heard, its tone, which the music volume does not scale, would push
  // the peak past half the music's own level.
  EXPECT_NEAR(tones::peak(mix, 0, mix.size()), full * 0.5, full * 0.03);
}

// No driver at all, or a driver without a device: the background opening
// ends on the silent driver, and music still plays.
TEST_F(AudioEngineTest, WithoutASoundDeviceTheBackgroundOpeningEndsSilent) {
  const fs::path unwritable = dir_ / "no-such-folder" / "mix.raw";
  const std::vector<std::pair<std::string, std::string>> setups = {
      {"no-such-driver", ""},
      {"disk", unwritable.string()},  // comes up, then cannot open its file
  };
  for (const auto& [driverName, diskFile] : setups) {
    SCOPED_TRACE(driverName);
    AudioEngine::destroyInstance();
    ScopedEnv driver("SDL_AUDIODRIVER", driverName);
    ScopedEnv out("SDL_DISKAUDIOFILE", diskFile);
    LogCapture log;
    RefPtr<Scheduler> scheduler(Scheduler::create());
    AudioEngine::openInBackground(*scheduler);
    AudioEngine& audio = *AudioEngine::getInstance();
    // Thirty seconds of music outlast the 20-second deadline of the wait, so it must still be
    // playing whenever the message comes.
    audio.playMusic(file("long.m4a"), false);
    EXPECT_TRUE(waitUntil([&] {
      scheduler->update(1.0f / 60);
      return log.contains("audio: no sound device");
    }));
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_FALSE(log.contains("cannot open even the dummy driver"));
    // Ends the engine while the driver variables and the log capture are still in place; TearDown
    // would come only after they are gone.
    AudioEngine::destroyInstance();
  }
}

}  // namespace
}  // namespace engine
