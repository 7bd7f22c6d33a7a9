#pragma once

#include <string>

namespace ebrin {

// The reader's preferences in the settings store. Reads give the value stored
// under the key, or the key's default. Every setter follows one convention:
// write the value with the key's type, flush at once, then (for the keys that
// have observers) post a notification named after the key whose object is the
// new value boxed as engine::String, Integer, Float or Bool.
// Main thread only.
class ConfigCenter {
 public:
  static ConfigCenter* getInstance();

  std::string getUsername() const;            // "kUsernameKey", "???"
  void setUsername(const std::string& name);  // notifies with a String

  float getTextSpeed() const;  // "kTextSpeedKey", 0.5
  void setTextSpeed(float speed);
  float getBGMVolume() const;  // "kBGMKey", 0.5
  void setBGMVolume(float volume);
  float getVoiceVolume() const;  // "kVoiceKey", 0.5
  void setVoiceVolume(float volume);
  float getEffectVolume() const;  // "kEffectKey", 0.5
  void setEffectVolume(float volume);

  bool isParallaxEnabled() const;  // "kParallaxKey", true
  void setParallaxEnabled(bool enabled);
  bool isCommentEnabled() const;  // "kCommentKey", true; no notification
  void setCommentEnabled(bool enabled);
  bool isUniversalCommentEnabled() const;  // "kUniversalCommentKey", true
  void setUniversalCommentEnabled(bool enabled);
  bool isTapCompletesLine() const;  // "kTapCompletesLineKey", false; no notification
  void setTapCompletesLine(bool on);
  bool isAlreadyLaunched() const;  // "kAlreadyLaunched", false; no notification
  void setAlreadyLaunched(bool launched);

  // The server time of the last start-up answer, in seconds, kept as a 32-bit
  // float: compare it with the precision it was stored with.
  float getUnixTime() const;  // "kUnixKey", 0
  void setUnixTime(float seconds);
  double getNextPresent() const;  // "kNextPresentKey", 1; no notification
  void setNextPresent(double next);

  // The stored documents (no notification): the resume snapshot, the
  // timeline, the album flags and the lines read.
  std::string getAutoSave() const;  // "auto_save", ""
  void setAutoSave(const std::string& snapshot);
  std::string getTimeline() const;  // "timeline", ""
  void setTimeline(const std::string& document);
  std::string getAlbumGallery() const;  // "album_gallery", ""
  void setAlbumGallery(const std::string& document);
  std::string getReadLines() const;  // "read_lines", ""
  void setReadLines(const std::string& document);

 private:
  ConfigCenter() = default;
};

}  // namespace ebrin
