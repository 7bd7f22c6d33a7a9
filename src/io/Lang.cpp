/*
 * Translates between language values, locale codes and display names, and picks a language for a
 * device locale. The translations search one small table, so a language is described in a single
 * row. The device locale is matched by separate rules, because it arrives as two parts.
 */
#include "io/Lang.h"

#include "common/StringUtil.h"
#include "engine/core/Log.h"

namespace ebrin {

namespace {

struct Language {
  Lang lang;
  const char* locale;
  const char* name;
};

constexpr Language kLanguages[] = {
    {Lang::English, "en", "English"},
    {Lang::Japanese, "ja", "日本語"},
    {Lang::Korean, "ko", "한국어"},
    {Lang::ChineseSimplified, "zh-CN", "中文（简体）"},
    {Lang::ChineseTraditional, "zh-TW", "中文（繁體）"},
};

const Language* languageOf(Lang lang) {
  for (const Language& language : kLanguages) {
    if (language.lang == lang) {
      return &language;
    }
  }
  return nullptr;
}

}  // namespace

std::string langToLocale(const Lang& lang) {
  if (const Language* language = languageOf(lang)) {
    return language->locale;
  }
  engine::log("Unknown language: %d", static_cast<int>(lang));
  return "en";
}

std::string langToString(const Lang& lang) {
  if (const Language* language = languageOf(lang)) {
    return language->name;
  }
  engine::log("Unknown lang code: %d", static_cast<int>(lang));
  return "????";
}
const std::vector<Lang>& allLangs() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<Lang> langs = [] {
    std::vector<Lang> out;
    for (const Language& language : kLanguages) {
      out.push_back(language.lang);
    }
    return out;
  }();
  return langs;
}

bool langOfLocaleCode(const std::string& code, Lang* lang) {
  for (const Language& language : kLanguages) {
    // The match is exact: "zh-cn" finds nothing and leaves *lang untouched.
    if (code == language.locale) {
      *lang = language.lang;
      return true;
    }
  }
  return false;
}

Lang langForLocale(const std::string& language, const std::string& country) {
  const std::string code = toLower(language);
  engine::logDebug("Locale: %s-%s", country.c_str(), code.c_str());
  // French is accepted as a locale shown in English, so it skips the log line below.
  if (code == "en" || code == "fr") {
    return Lang::English;
  }
  if (code == "ja") {
    return Lang::Japanese;
  }
  if (code == "ko") {
    return Lang::Korean;
  }
  if (code == "zh") {
    // The platform reports country codes in upper case; compared as given.
    if (country == "TW") {
      return Lang::ChineseTraditional;
    }
    if (country == "CN") {
      return Lang::ChineseSimplified;
    }
  }
  engine::log("Not supported locale: %s-%s", country.c_str(), code.c_str());
  return Lang::English;
}

}  // namespace ebrin
