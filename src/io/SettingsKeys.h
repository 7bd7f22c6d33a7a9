#pragma once

// Every key the system keeps in the settings store. The names and the types
// noted here are the stored format: a value is always read back with the type
// it was written with.
namespace ebrin::keys {

inline constexpr const char* kSecretKey = "kSecretKey";                      // string, ""
inline constexpr const char* kBabelLanguage = "BabelLanguage";               // int (Lang), device's
inline constexpr const char* kUsernameKey = "kUsernameKey";                  // string, "???"
inline constexpr const char* kPointKey = "kPointKey";                        // int, 900
inline constexpr const char* kTextSpeedKey = "kTextSpeedKey";                // float, 0.5
inline constexpr const char* kBGMKey = "kBGMKey";                            // float, 0.5
inline constexpr const char* kVoiceKey = "kVoiceKey";                        // float, 0.5
inline constexpr const char* kEffectKey = "kEffectKey";                      // float, 0.5
inline constexpr const char* kParallaxKey = "kParallaxKey";                  // bool, true
inline constexpr const char* kCommentKey = "kCommentKey";                    // bool, true
inline constexpr const char* kUniversalCommentKey = "kUniversalCommentKey";  // bool, true
inline constexpr const char* kAlreadyLaunched = "kAlreadyLaunched";          // bool, false
inline constexpr const char* kUnixKey = "kUnixKey";                          // float, 0
inline constexpr const char* kNextPresentKey = "kNextPresentKey";            // double, 1
inline constexpr const char* kAutoSave = "auto_save";                        // string, ""
inline constexpr const char* kTimeline = "timeline";                         // string, ""
inline constexpr const char* kAlbumGallery = "album_gallery";                // string, ""
inline constexpr const char* kReadLines = "read_lines";                      // string, ""
// A tap while a line enters shows the rest of it at once (else it waits for the line's end).
inline constexpr const char* kTapCompletesLineKey = "kTapCompletesLineKey";  // bool, false
// The desktop shell's window: "x y width height" of the last run.
inline constexpr const char* kWindowKey = "kWindowKey";                      // string, ""

}  // namespace ebrin::keys
