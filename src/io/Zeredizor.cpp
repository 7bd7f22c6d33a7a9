/*
 * Hands web pages and the start-up hook to the platform layer; for the API server's pages it joins
 * base address, path and query, so the path must not carry a query itself.
 */
#include "io/Zeredizor.h"

#include "common/RandomKey.h"
#include "io/BuildSettings.h"
#include "io/ProjectQuery.h"
#include "platform/Platform.h"

namespace ebrin {

bool Zeredizor::show(const std::string& url) { return platform::openWebView(url); }

bool Zeredizor::showApiPage(const std::string& path) {
  return show(BuildSettings::apiBaseUrl() + path + projectQuery(randomKey()));
}

Rivod* Rivod::getInstance() {
  static Rivod instance;
  return &instance;
}

void Rivod::onStartup() { platform::onStartup(BuildSettings::projectId()); }

}  // namespace ebrin
