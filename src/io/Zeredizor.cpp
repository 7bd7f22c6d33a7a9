#include "io/Zeredizor.h"

#include "common/Format.h"
#include "common/RandomKey.h"
#include "common/Url.h"
#include "io/Babel.h"
#include "io/BuildSettings.h"
#include "io/Lang.h"
#include "platform/Platform.h"

namespace ebrin {

bool Zeredizor::show(const std::string& url) { return platform::openWebView(url); }

bool Zeredizor::showApiPage(const std::string& path) {
  return show(BuildSettings::apiBaseUrl() + path +
              format("?project_id=%s&language=%s&secret=%s", url::encodeForm(BuildSettings::projectId()).c_str(),
                     url::encodeForm(langToLocale(Babel::getInstance()->getCurrentLanguage())).c_str(),
                     url::encodeForm(randomKey()).c_str()));
}

Rivod* Rivod::getInstance() {
  static Rivod instance;
  return &instance;
}

void Rivod::onStartup() { platform::onStartup(BuildSettings::projectId()); }

}  // namespace ebrin
