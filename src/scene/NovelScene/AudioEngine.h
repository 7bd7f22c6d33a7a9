#pragma once

#include <tinyxml2.h>

#include <string>

#include "engine/core/Ref.h"

namespace engine {
class AudioEngine;
}

namespace ebrin {

// The reading scene's sound: the background music that the scenario names
// (remembered by its unlocalized path, for the scene snapshot) and voices on
// the effect channel, at the volumes of the settings "kBGMKey" and
// "kVoiceKey", which it follows while the settings screen changes them.
// Main thread only.
class AudioEngine : public engine::Ref {
 public:
  static AudioEngine* getInstance();
  // Stops observing and forgets the instance; the next getInstance() makes a new one.
  static void destroyInstance();

  // Nothing for an empty path or a path the package does not have; otherwise
  // replaces the music that plays and records `path`.
  void playBGM(const std::string& path, bool loop);
  // Keeps the music's data loaded; records no music.
  void stopBGM();
  void setBGMVolume(float volume);
  void setVoiceVolume(float volume);
  // Plays the voice once; a voice missing from the package throws.
  int playVoice(const std::string& path);
  void stopVoice(int id);

  // The music path as the scenario gave it; empty when none plays.
  const std::string& currentBGM() const { return currentBGM_; }

  ~AudioEngine() override;

 private:
  AudioEngine();

  // The engine's audio engine, shared and not owned; asked for at each use
  // because the engine may close and reopen its device.
  static engine::AudioEngine& audio();

  std::string currentBGM_;
};

// The "bgm" direction of a line: "stop" true stops the music, otherwise "src"
// starts that music, looping.
void bgm(tinyxml2::XMLElement* element);

}  // namespace ebrin
