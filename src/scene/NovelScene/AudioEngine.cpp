/*
 * Puts music and voice calls through to the engine's shared audio engine, after Babel has turned a
 * package path into a file path. The constructor applies the stored volumes and registers
 * observers, so that a later volume notification reaches the engine through the same setters.
 * playBGM() and stopBGM() keep currentBGM_ in step with the music they start and stop, and bgm()
 * drives those two from a scenario element.
 */
#include "scene/NovelScene/AudioEngine.h"

#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "io/ConfigCenter.h"
#include "io/SettingsKeys.h"
#include "io/Babel.h"

namespace ebrin {

namespace {

AudioEngine*& instance() {
  static AudioEngine* engine = nullptr;
  return engine;
}

// The posted object carries the new volume; the store has it too, for a
// poster that did not box it.
float postedVolume(engine::Ref* value, float (ConfigCenter::*stored)() const) {
  if (auto* volume = dynamic_cast<engine::Float*>(value)) return volume->getValue();
  return (ConfigCenter::getInstance()->*stored)();
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
  AudioEngine*& engine = instance();
  if (!engine) engine = new AudioEngine();
  return engine;
}

void AudioEngine::destroyInstance() {
  AudioEngine*& engine = instance();
  // The destructor ends the observing when this release drops the last reference.
  if (engine) engine->release();
  engine = nullptr;
}

engine::AudioEngine& AudioEngine::audio() { return *engine::AudioEngine::getInstance(); }

AudioEngine::AudioEngine() {
  auto* notifications = engine::NotificationCenter::getInstance();
  auto* config = ConfigCenter::getInstance();
  notifications->addObserver(this, keys::kBGMKey, [this](engine::Ref* value) {
    setBGMVolume(postedVolume(value, &ConfigCenter::getBGMVolume));
  });
  // Notifications tell of changes alone, so the stored volume is applied once here.
  setBGMVolume(config->getBGMVolume());
  notifications->addObserver(this, keys::kVoiceKey, [this](engine::Ref* value) {
    setVoiceVolume(postedVolume(value, &ConfigCenter::getVoiceVolume));
  });
  setVoiceVolume(config->getVoiceVolume());
}

// The observers' lambdas hold a bare this, so they must not outlive the object.
AudioEngine::~AudioEngine() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

void AudioEngine::playBGM(const std::string& path, bool loop) {
  if (path.empty()) return;
  const auto found = Babel::getInstance()->tryFind(path);
  if (found.isLeft()) {
    engine::logWarning("AudioEngine::playBGM: no music file \"%s\" in the package; the music stays as it was",
                       path.c_str());
    return;
  }
  audio().playMusic(found.answer(), loop);
  // Set after the lookup has succeeded, and to the path as given, not the localized file, so that
  // it can be looked up again in another language.
  currentBGM_ = path;
}

void AudioEngine::stopBGM() {
  audio().stopMusic(false);
  currentBGM_.clear();
}

void AudioEngine::setBGMVolume(float volume) { audio().setMusicVolume(volume); }

void AudioEngine::setVoiceVolume(float volume) { audio().setEffectsVolume(volume); }

int AudioEngine::playVoice(const std::string& path) {
  return static_cast<int>(audio().playEffect(Babel::getInstance()->find(path), false, 1.0f, 0.0f, 1.0f));
}

void AudioEngine::stopVoice(int id) { audio().stopEffect(static_cast<engine::AudioEngine::EffectId>(id)); }

void bgm(tinyxml2::XMLElement* element) {
  if (!element) return;
  // "stop" is tested first: an element with both a true "stop" and a "src" stops the music.
  if (element->BoolAttribute("stop", false)) {
    AudioEngine::getInstance()->stopBGM();
  } else if (const char* src = element->Attribute("src")) {
    AudioEngine::getInstance()->playBGM(src, true);
  }
}

}  // namespace ebrin
