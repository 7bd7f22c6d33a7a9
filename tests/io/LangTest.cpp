/*
 * Pins down how languages map to numbers, locale codes and display names, and how a device's
 * language and country choose one of them. A LogCapture created inside each round lets the tests
 * tie log messages to a single input.
 */
#include "io/Lang.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace ebrin {
namespace {

TEST(Lang, LocaleCodesAndNames) {
  struct Case {
    Lang lang;
    int number;
    const char* locale;
    const char* name;
  };
  // The numbers skip 1, so they are checked one by one; the next test uses 1 as an unknown value.
  const Case cases[] = {
      {Lang::English, 0, "en", "English"},
      {Lang::Japanese, 2, "ja", "日本語"},
      {Lang::Korean, 3, "ko", "한국어"},
      {Lang::ChineseSimplified, 4, "zh-CN", "中文（简体）"},
      {Lang::ChineseTraditional, 5, "zh-TW", "中文（繁體）"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(c.lang), c.number);
    EXPECT_EQ(langToLocale(c.lang), c.locale);
    EXPECT_EQ(langToString(c.lang), c.name);
  }
}

TEST(Lang, UnknownValuesFallBackAndAreLogged) {
  // 1 is the gap in the numbering, 6 lies just past the last language and -1 before the first.
  for (int value : {1, 6, -1}) {
    engine::LogCapture log;
    const Lang lang = static_cast<Lang>(value);
    EXPECT_EQ(langToLocale(lang), "en");
    EXPECT_EQ(langToString(lang), "????");
    EXPECT_EQ(log.count("Unknown language: " + std::to_string(value)), 1u);
    EXPECT_EQ(log.count("Unknown lang code: " + std::to_string(value)), 1u);
  }
}

TEST(Lang, DeviceLocaleMapping) {
  struct Case {
    const char* language;
    const char* country;
    Lang lang;
    bool supported;
  };
  // Case is ignored for the language ("JA") but not for the country ("tw"). French gives English
  // and still counts as supported, unlike German.
  const Case cases[] = {
      {"en", "US", Lang::English, true},
      {"fr", "FR", Lang::English, true},
      {"JA", "JP", Lang::Japanese, true},
      {"ko", "KR", Lang::Korean, true},
      {"zh", "TW", Lang::ChineseTraditional, true},
      {"zh", "CN", Lang::ChineseSimplified, true},
      {"zh", "HK", Lang::English, false},
      {"zh", "tw", Lang::English, false},
      {"de", "DE", Lang::English, false},
      {"??", "??", Lang::English, false},
  };
  for (const auto& c : cases) {
    engine::LogCapture log;
    EXPECT_EQ(langForLocale(c.language, c.country), c.lang) << c.language << "-" << c.country;
    // The log line has the country first and the language in lower case. "JA" is the one row with
    // capitals, so its first letter picks it out.
    const std::string lower = c.language[0] == 'J' ? "ja" : c.language;
    EXPECT_EQ(log.count(std::string("Locale: ") + c.country + "-" + lower), 1u);
    EXPECT_EQ(log.contains("Not supported locale: "), !c.supported) << c.language;
  }
}

}  // namespace
}  // namespace ebrin
