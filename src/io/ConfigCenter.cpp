/*
 * Maps each preference to one key in the engine's settings store and keeps no copy, so a getter
 * reads the store on each call. The setters go through one helper per value type, apart from the
 * double, which is written directly. Changing a preference's type means changing its getter and
 * setter together. Old and new values are not compared: storing the same value again flushes and,
 * where enabled, notifies again.
 */
#include "io/ConfigCenter.h"

#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "engine/store/SettingsStore.h"
#include "io/SettingsKeys.h"

namespace ebrin {

namespace {

engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }

// The store key doubles as the notification name, so observers must subscribe with the same
// constant.
void post(const char* key, engine::Ref* value) {
  engine::NotificationCenter::getInstance()->postNotification(key, value);
}

// Every float preference has observers.
void setFloat(const char* key, float value) {
  // Written and flushed before the post, so an observer that calls the getter instead of using the
  // boxed object already finds the new value. The number is stored as given, with no clamping to a
  // range.
  store()->setFloatForKey(key, value);
  store()->flush();
  post(key, engine::Float::create(value));
}

// The setters below fix notify per key: the parallax and universal comment flags pass true, the
// other three false.
void setBool(const char* key, bool value, bool notify) {
  store()->setBoolForKey(key, value);
  store()->flush();
  if (notify) {
    post(key, engine::Bool::create(value));
  }
}

void setString(const char* key, const std::string& value, bool notify) {
  store()->setStringForKey(key, value);
  store()->flush();
  if (notify) {
    post(key, engine::String::create(value));
  }
}

}  // namespace

ConfigCenter* ConfigCenter::getInstance() {
  static ConfigCenter instance;
  return &instance;
}

std::string ConfigCenter::getUsername() const { return store()->getStringForKey(keys::kUsernameKey, "???"); }
void ConfigCenter::setUsername(const std::string& name) { setString(keys::kUsernameKey, name, true); }

// A key never written and a stored 0.5 read the same here, so callers cannot tell the two apart.
float ConfigCenter::getTextSpeed() const { return store()->getFloatForKey(keys::kTextSpeedKey, 0.5f); }
void ConfigCenter::setTextSpeed(float speed) { setFloat(keys::kTextSpeedKey, speed); }
float ConfigCenter::getBGMVolume() const { return store()->getFloatForKey(keys::kBGMKey, 0.5f); }
void ConfigCenter::setBGMVolume(float volume) { setFloat(keys::kBGMKey, volume); }
float ConfigCenter::getVoiceVolume() const { return store()->getFloatForKey(keys::kVoiceKey, 0.5f); }
void ConfigCenter::setVoiceVolume(float volume) { setFloat(keys::kVoiceKey, volume); }
float ConfigCenter::getEffectVolume() const { return store()->getFloatForKey(keys::kEffectKey, 0.5f); }
void ConfigCenter::setEffectVolume(float volume) { setFloat(keys::kEffectKey, volume); }

bool ConfigCenter::isParallaxEnabled() const { return store()->getBoolForKey(keys::kParallaxKey, true); }
void ConfigCenter::setParallaxEnabled(bool enabled) { setBool(keys::kParallaxKey, enabled, true); }
bool ConfigCenter::isCommentEnabled() const { return store()->getBoolForKey(keys::kCommentKey, true); }
void ConfigCenter::setCommentEnabled(bool enabled) { setBool(keys::kCommentKey, enabled, false); }
bool ConfigCenter::isUniversalCommentEnabled() const {
  return store()->getBoolForKey(keys::kUniversalCommentKey, true);
}
void ConfigCenter::setUniversalCommentEnabled(bool enabled) {
  setBool(keys::kUniversalCommentKey, enabled, true);
}
bool ConfigCenter::isTapCompletesLine() const { return store()->getBoolForKey(keys::kTapCompletesLineKey, false); }
void ConfigCenter::setTapCompletesLine(bool on) { setBool(keys::kTapCompletesLineKey, on, false); }
bool ConfigCenter::isAlreadyLaunched() const { return store()->getBoolForKey(keys::kAlreadyLaunched, false); }
void ConfigCenter::setAlreadyLaunched(bool launched) { setBool(keys::kAlreadyLaunched, launched, false); }

// Near 1,700,000,000 neighbouring floats are 128 apart, so 1,700,000,050 is kept as 1,700,000,000
// and 1,700,000,100 as 1,700,000,128. Convert a fresh time to float before comparing it with this
// one.
float ConfigCenter::getUnixTime() const { return store()->getFloatForKey(keys::kUnixKey, 0.0f); }
void ConfigCenter::setUnixTime(float seconds) { setFloat(keys::kUnixKey, seconds); }
double ConfigCenter::getNextPresent() const { return store()->getDoubleForKey(keys::kNextPresentKey, 1.0); }
// Does not go through setFloat, which would round the double and post a notification.
void ConfigCenter::setNextPresent(double next) {
  store()->setDoubleForKey(keys::kNextPresentKey, next);
  store()->flush();
}

// The four documents from here on are opaque text to this class: each set replaces the whole
// string and flushes it, without parsing.
std::string ConfigCenter::getAutoSave() const { return store()->getStringForKey(keys::kAutoSave, ""); }
void ConfigCenter::setAutoSave(const std::string& snapshot) { setString(keys::kAutoSave, snapshot, false); }
std::string ConfigCenter::getTimeline() const { return store()->getStringForKey(keys::kTimeline, ""); }
void ConfigCenter::setTimeline(const std::string& document) { setString(keys::kTimeline, document, false); }
std::string ConfigCenter::getAlbumGallery() const { return store()->getStringForKey(keys::kAlbumGallery, ""); }
void ConfigCenter::setAlbumGallery(const std::string& document) {
  setString(keys::kAlbumGallery, document, false);
}

std::string ConfigCenter::getReadLines() const { return store()->getStringForKey(keys::kReadLines, ""); }
void ConfigCenter::setReadLines(const std::string& document) { setString(keys::kReadLines, document, false); }

}  // namespace ebrin
