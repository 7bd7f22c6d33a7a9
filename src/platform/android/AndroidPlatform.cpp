#include <string>

#include "common/Url.h"
#include "engine/core/Log.h"
#include "platform/Platform.h"
#include "platform/android/AndroidBabel.h"
#include "platform/android/AndroidKeychain.h"
#include "platform/android/AndroidShareman.h"
#include "platform/android/StartupJni.h"
#include "platform/android/WebViewJni.h"

// The platform interface on Android: each part is a call into the
// application's platform layer.
namespace ebrin::platform {

std::string getCurrentLocaleLanguage() { return AndroidBabel::getCurrentLocaleLanguage(); }

std::string getCurrentLocaleCountry() { return AndroidBabel::getCurrentLocaleCountry(); }

std::string createInstallKey() { return AndroidKeychain::createKeyFromAdvertisingIdentifier(); }

bool openWebView(const std::string& url) {
  // The web view would open any scheme, file: and javascript: included, and
  // store pages come from the server's answers.
  if (!url::isHttpUrl(url)) {
    engine::logWarning("web view: refused an address that is not an http or https URL");
    return false;
  }
  // The platform layer gives the flag no meaning the core relies on; it is always set.
  return startWebViewJNI(url, true);
}

bool share(int network, const std::string& text) { return AndroidShareman::post(network, text); }

void onStartup(const std::string& projectId) { onStartupJNI(projectId); }

}  // namespace ebrin::platform
