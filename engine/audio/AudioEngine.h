#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/PcmFormat.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine {

class MusicStreamPlayer;
class Scheduler;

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
// Opening a device can take long (SDL gives up on ALSA without a sound card
// only after up to a tenth of a second), so a program may open it on a
// worker thread beside its first frames (openInBackground). Until it is
// open, every call is kept, in order, and carried out the moment it opens;
// meanwhile the queries answer as if it had been carried out.
//
// Main thread only (the worker touches SDL's audio and SDL_mixer alone).
class AudioEngine {
 public:
  using EffectId = unsigned;
  static constexpr EffectId kNoEffect = 0;

  // Opens the sound device on first use, before returning.
  static AudioEngine* getInstance();
  // Makes the instance and starts opening the device on a worker thread.
  // SDL video must be up already (SDL's start-up is not thread-safe). The
  // opened device is taken over at the next call, or in `scheduler`'s next
  // frame. Does nothing when the instance exists.
  static void openInBackground(Scheduler& scheduler);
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
  struct Opening;

  // How far openDevice got: a device (perhaps the dummy one), none at all, or
  // no driver, so that the dummy one must be asked for by a hint (main thread).
  enum class Opened { Device, Nothing, NeedsDummy };
  // The lines a worker has to log, kept for the main thread.
  using Report = std::vector<std::pair<LogLevel, std::string>>;

  AudioEngine();
  // Opens SDL's audio and the mixer; any thread. The lines to log go to `report`.
  static Opened openDevice(Report& report);
  static bool openDummy();
  // Main thread: logs the report and finishes what openDevice could not.
  static bool takeOpened(Opened opened, const Report& report);
  void startOpening(Scheduler& scheduler);
  // Takes over a device that the worker has opened; true while it is still opening.
  bool stillOpening();
  void finishOpening();
  void setUpMixer();
  EffectId startEffect(EffectId id, const std::string& path, bool loop, float pitch, float pan, float gain);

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

  // While the worker opens the device: the calls to carry out, and what the
  // queries answer meanwhile.
  std::unique_ptr<Opening> opening_;
  std::vector<std::function<void()>> pending_;
  bool pendingMusicPlaying_ = false;
  std::set<EffectId> pendingEffects_;
};

}  // namespace engine
