#include "io/Lang.h"

#include "common/StringUtil.h"
#include "engine/core/Log.h"

namespace ebrin {

std::string langToLocale(const Lang& lang) {
  switch (lang) {
    case Lang::English:
      return "en";
    case Lang::Japanese:
      return "ja";
    case Lang::Korean:
      return "ko";
    case Lang::ChineseSimplified:
      return "zh-CN";
    case Lang::ChineseTraditional:
      return "zh-TW";
  }
  engine::log("Unknown language: %d", static_cast<int>(lang));
  return "en";
}

std::string langToString(const Lang& lang) {
  switch (lang) {
    case Lang::English:
      return "English";
    case Lang::Japanese:
      return "日本語";
    case Lang::Korean:
      return "한국어";
    case Lang::ChineseSimplified:
      return "中文（简体）";
    case Lang::ChineseTraditional:
      return "中文（繁體）";
  }
  engine::log("Unknown lang code: %d", static_cast<int>(lang));
  return "????";
}

Lang langForLocale(const std::string& language, const std::string& country) {
  const std::string code = toLower(language);
  engine::log("Locale: %s-%s", country.c_str(), code.c_str());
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
