#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ebrin {

// The reader's language. The numbers are stored in the settings store
// ("BabelLanguage") and must keep these values; 1 is not a language.
enum class Lang : std::int32_t {
  English = 0,
  Japanese = 2,
  Korean = 3,
  ChineseSimplified = 4,
  ChineseTraditional = 5,
};

// "en", "ja", "ko", "zh-CN", "zh-TW": the folder of the language's resources
// and the code sent to the API server. An unknown value is logged and gives "en".
std::string langToLocale(const Lang& lang);

// The language's own name, for the settings screen. An unknown value is logged
// and gives "????".
std::string langToString(const Lang& lang);

// Every language, in the order of their numbers.
const std::vector<Lang>& allLangs();

// The language whose locale code is `code` ("zh-CN", …); false for any other text.
bool langOfLocaleCode(const std::string& code, Lang* lang);

// The language shown for a device locale (language code, country code as the
// platform reports them; "??" when unknown). Unsupported locales are logged
// and give English.
Lang langForLocale(const std::string& language, const std::string& country);

}  // namespace ebrin
