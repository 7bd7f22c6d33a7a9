#pragma once

#include <string>

// What only the platform can answer or do. The core calls these; each platform
// library implements them (platform/desktop; platform/android, over JNI into
// the application's Java platform layer), and the program's link picks one.
namespace ebrin::platform {

// The device locale as the platform spells it: a language code ("ja") and a
// country code ("JP"). Either is "??" when the platform cannot tell.
std::string getCurrentLocaleLanguage();
std::string getCurrentLocaleCountry();

// A new per-install key, or an empty string when none can be made.
std::string createInstallKey();

// Shows a web page to the reader. Only http and https URLs are opened; returns
// whether the page was handed over. URLs may carry the reader's secret, so
// they are never logged.
bool openWebView(const std::string& url);

// Hands a text to the share function of a social network: 0 Twitter,
// 1 Facebook (the values of SharemanType). Returns whether it was handed over.
bool share(int network, const std::string& text);

// The platform's start-up hook, given the project identifier.
void onStartup(const std::string& projectId);

}  // namespace ebrin::platform
