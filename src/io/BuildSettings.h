#pragma once

#include <string>

namespace ebrin {

// The settings fixed when the core is built (CMake cache variables
// EBRIN_API_BASE_URL, EBRIN_PROJECT_ID, EBRIN_SENDER_ID), each with a run-time
// override. Overrides are set by the shell at start-up, on the main thread,
// before anything reads them.
class BuildSettings {
 public:
  // Scheme and host (and an optional path) without a trailing slash; endpoint
  // paths such as "/api/start.php" are appended to it. Empty when the build
  // names no server and the shell has not set one.
  static const std::string& apiBaseUrl();
  static const std::string& projectId();
  // The push-notification sender identifier.
  static const std::string& senderId();

  static void setApiBaseUrl(std::string url);
  static void setProjectId(std::string id);
  static void setSenderId(std::string id);

  // Back to the built-in values.
  static void reset();
};

}  // namespace ebrin
