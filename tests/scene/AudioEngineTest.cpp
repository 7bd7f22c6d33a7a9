/*
 * Checks the scene's sound layer by driving it and then asking the engine underneath what is
 * really playing. Inside namespace ebrin the bare name AudioEngine is the scene's class, while
 * audio() returns the engine's class of the same name. Music goes in through bgm() with a parsed
 * element or through playBGM, voices through playVoice, whose returned id is what the effect
 * queries take.
 */
#include "scene/NovelScene/AudioEngine.h"

#include "common/Exception.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "io/ConfigCenter.h"
#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;

// On SDL's dummy sound driver: the engine's audio engine tells what plays.
class AudioEngineTest : public StageTest {
 protected:
  static engine::AudioEngine* audio() { return engine::AudioEngine::getInstance(); }
};

TEST_F(AudioEngineTest, BgmWithSourcePlaysItLoopingAndRecordsTheScenariosPath) {
  bgm(element("<bgm src='sound/tone.wav'/>"));
  EXPECT_TRUE(audio()->isMusicPlaying());
  EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "sound/tone.wav");
  // Looping: a voice of the same length, started after it, ends first.
  const int voice = AudioEngine::getInstance()->playVoice("sound/voice.wav");
  ASSERT_TRUE(stepUntil([&] { return !audio()->isEffectPlaying(voice); }));
  EXPECT_TRUE(audio()->isMusicPlaying());
}

TEST_F(AudioEngineTest, BgmWithStopStopsTheMusicEvenWithASource) {
  for (const char* stop : {"<bgm stop='true' src='sound/tone.wav'/>", "<bgm stop='true'/>"}) {
    SCOPED_TRACE(stop);
    // Started anew for each case, since the stop in the previous one ended the music.
    AudioEngine::getInstance()->playBGM("sound/tone.wav", true);
    ASSERT_TRUE(audio()->isMusicPlaying());
    bgm(element(stop));
    EXPECT_FALSE(audio()->isMusicPlaying());
    EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "");
  }
}

TEST_F(AudioEngineTest, MusicThatThePackageLacksOrNoSourceChangesNothing) {
  AudioEngine::getInstance()->playBGM("sound/tone.wav", true);
  // The third case shows that a stop attribute alone is not enough: with the value 'maybe' the
  // music keeps running.
  for (const char* direction : {"<bgm src='sound/missing.wav'/>", "<bgm/>", "<bgm stop='maybe'/>", "<bgm src=''/>"}) {
    SCOPED_TRACE(direction);
    bgm(element(direction));
    EXPECT_TRUE(audio()->isMusicPlaying());
    EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "sound/tone.wav");
  }
}

TEST_F(AudioEngineTest, VolumesStartFromTheSettingsAndFollowTheirNotifications) {
  // Stored before this test first asks for the scene's instance, so 0.8 is tested as a starting
  // volume; the later 0.2 tests a change while music plays.
  ConfigCenter::getInstance()->setBGMVolume(0.8f);
  AudioEngine* sound = AudioEngine::getInstance();
  EXPECT_FLOAT_EQ(audio()->getMusicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.5f);

  sound->playBGM("sound/tone.wav", true);
  ConfigCenter::getInstance()->setBGMVolume(0.2f);  // the settings screen's slider
  EXPECT_FLOAT_EQ(audio()->getMusicVolume(), 0.2f);
  ConfigCenter::getInstance()->setVoiceVolume(0.3f);
  EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.3f);
  // A post without a boxed value: the stored one counts.
  engine::NotificationCenter::getInstance()->postNotification("kVoiceKey");
  // Still 0.3 from the setter above: a post that carries no value must not reset the volume.
  EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.3f);
}

TEST_F(AudioEngineTest, VoicesPlayOnceAndStopAndAMissingVoiceIsAPackagingFault) {
  AudioEngine* sound = AudioEngine::getInstance();
  const int voice = sound->playVoice("sound/voice.wav");
  EXPECT_NE(voice, static_cast<int>(engine::AudioEngine::kNoEffect));
  EXPECT_TRUE(audio()->isEffectPlaying(voice));
  sound->stopVoice(voice);
  EXPECT_FALSE(audio()->isEffectPlaying(voice));
  // Stricter than music, where a missing file leaves the current track playing and throws nothing.
  EXPECT_THROW(sound->playVoice("sound/missing.wav"), Exception);
}

}  // namespace
}  // namespace ebrin
