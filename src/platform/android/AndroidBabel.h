#pragma once
// The device locale, asked of the platform layer's BabelCompanion. Any
// thread; see JniBridge.h for how the calls are made.

#include <string>

namespace ebrin {

class AndroidBabel {
 public:
  // The locale's country code ("JP") and language code ("ja") as the
  // platform layer reports them; "??" when it cannot be asked, an empty
  // string when it threw.
  static std::string getCurrentLocaleCountry();
  static std::string getCurrentLocaleLanguage();
};

}  // namespace ebrin
