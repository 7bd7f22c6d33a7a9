/*
 * Keeps one process-wide set of three strings, filled from the build macros on first use and
 * overwritten in place by the setters. The getters hand out references into that set, so a
 * reference a caller keeps shows later overrides and a reset.
 */
#include "io/BuildSettings.h"

#include <utility>

namespace ebrin {

namespace {

struct Values {
  std::string apiBaseUrl;
  std::string projectId;
  std::string senderId;
};

// Drops every trailing slash: "a/b//" becomes "a/b", and "//" becomes empty.
std::string withoutTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

Values builtIn() {
  return {withoutTrailingSlashes(EBRIN_BUILD_API_BASE_URL), EBRIN_BUILD_PROJECT_ID,
          EBRIN_BUILD_SENDER_ID};
}

Values& values() {
  static Values current = builtIn();
  return current;
}

}  // namespace

const std::string& BuildSettings::apiBaseUrl() { return values().apiBaseUrl; }
const std::string& BuildSettings::projectId() { return values().projectId; }
const std::string& BuildSettings::senderId() { return values().senderId; }

void BuildSettings::setApiBaseUrl(std::string url) {
  values().apiBaseUrl = withoutTrailingSlashes(std::move(url));
}
void BuildSettings::setProjectId(std::string id) { values().projectId = std::move(id); }
void BuildSettings::setSenderId(std::string id) { values().senderId = std::move(id); }

void BuildSettings::reset() { values() = builtIn(); }

}  // namespace ebrin
