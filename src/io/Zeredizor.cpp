#include "io/Zeredizor.h"

#include "io/BuildSettings.h"
#include "platform/Platform.h"

namespace ebrin {

bool Zeredizor::show(const std::string& url) { return platform::openWebView(url); }

Rivod* Rivod::getInstance() {
  static Rivod instance;
  return &instance;
}

void Rivod::onStartup() { platform::onStartup(BuildSettings::projectId()); }

}  // namespace ebrin
