#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/PcmFormat.h"

namespace engine {

class MusicStreamPlayer;

// The engine's sound: one background-music channel and any number of
// overlapping effects (voices are effects), mixed by SDL_mixer.
//
// Music that SDL_mixer reads (Ogg, MP3, WAV, FLAC, ...) is streamed by
// SDL_mixer itself. Music it cannot read (AAC in .m4a) is decoded by FFmpeg on
// a worker thread into the mixer's own PCM format and played while it
// decodes, so starting a long track never stalls a frame. Effects are short
// and are decoded whole when first played or preloaded.
//
// Paths go through FileUtils' search paths. A missing or undecodable file is
// logged and otherwise ignored. Without a usable sound device the engine falls
// back to SDL's dummy driver: everything behaves, nothing is heard.
//
// Main thread only.
class AudioEngine {
 public:
  using EffectId = unsigned;
  static constexpr EffectId kNoEffect = 0;

  // Opens the sound device on first use.
  static AudioEngine* getInstance();
  // Stops every sound and closes the device; the next getInstance() opens it again.
  static void destroyInstance();

  // --- background music ---
  // Loads (and for FFmpeg formats starts decoding) so that a later play starts at once.
  void preloadMusic(const std::string& path);
  // Replaces whatever music plays. Playing the music that is already loaded restarts it.
  void playMusic(const std::string& path, bool loop);
  // Keeps the data loaded unless asked, so that playing it again is cheap.
  void stopMusic(bool releaseData = false);
  void pauseMusic();
  // Only music that pauseMusic paused starts again.
  void resumeMusic();
  // True from play until the music ends or is stopped; false while paused.
  bool isMusicPlaying() const;
  bool isMusicPaused() const { return musicPaused_; }
  float getMusicVolume() const { return musicVolume_; }
  void setMusicVolume(float volume);  // 0..1

  // --- effects ---
  // Plays once (or forever with loop). Pitch other than 1 is not supported and
  // is ignored; pan runs from -1 (left) to 1 (right); gain scales the effects
  // volume. kNoEffect when the sound cannot be played.
  EffectId playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f);
  // Stopping an effect that has ended (or an unknown id) does nothing.
  void stopEffect(EffectId id);
  void stopAllEffects();
  bool isEffectPlaying(EffectId id) const;
  void preloadEffect(const std::string& path);
  void unloadEffect(const std::string& path);
  float getEffectsVolume() const { return effectsVolume_; }
  void setEffectsVolume(float volume);  // 0..1

  // The format everything is mixed in.
  const PcmFormat& getFormat() const { return format_; }

  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;
  ~AudioEngine();

 private:
  struct Music;
  struct Effect;
  struct Channel;

  AudioEngine();
  bool openDevice();

  std::shared_ptr<Music> loadMusic(const std::string& path);
  std::shared_ptr<Music> findMusic(const std::string& path) const;
  std::shared_ptr<Effect> loadEffect(const std::string& path);
  int freeChannel();
  void applyChannelVolume(int channel);
  void releaseFinishedChannels();

  bool open_ = false;
  PcmFormat format_;
  std::unique_ptr<MusicStreamPlayer> streamPlayer_;

  std::shared_ptr<Music> currentMusic_;
  std::map<std::string, std::shared_ptr<Music>> preloadedMusic_;
  bool musicPaused_ = false;
  float musicVolume_ = 1.0f;

  std::map<std::string, std::shared_ptr<Effect>> preloadedEffects_;
  std::vector<Channel> channels_;
  EffectId nextEffectId_ = 1;
  float effectsVolume_ = 1.0f;
};

}  // namespace engine
