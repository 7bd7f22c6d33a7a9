#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Platform.h"

namespace ebrin::platform {

namespace {

constexpr const char* kUnknown = "??";

// The locale that decides message language, by POSIX precedence.
std::string messagesLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty text counts as unset, and the next name is tried.
    if (value != nullptr && *value != '\0') {
      return value;
    }
  }
  return std::string();
}

// "ll_CC.codeset@modifier" (or "ll-CC") into language and country.
std::pair<std::string, std::string> splitLocale(std::string locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") {
    return {kUnknown, kUnknown};
  }
  const std::size_t separator = locale.find_first_of("_-");
  if (separator == std::string::npos) {
    return {locale, kUnknown};
  }
  std::string country = locale.substr(separator + 1);
  return {locale.substr(0, separator), country.empty() ? kUnknown : country};
}

}  // namespace

std::string getCurrentLocaleLanguage() { return splitLocale(messagesLocale()).first; }

std::string getCurrentLocaleCountry() { return splitLocale(messagesLocale()).second; }

}  // namespace ebrin::platform
