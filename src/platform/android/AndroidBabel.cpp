/*
 * Reads the device locale through static Java calls, whose lookups are kept for later calls.
 */
#include "platform/android/AndroidBabel.h"

#include "platform/android/JniBridge.h"

namespace ebrin {

namespace {

constexpr const char* kBabelCompanion = "com/morvale/ebrin/BabelCompanion";
constexpr const char* kUnknown = "??";

}  // namespace

std::string AndroidBabel::getCurrentLocaleCountry() {
  static StaticMethod method(kBabelCompanion, "getCurrentLocaleCountry", "()Ljava/lang/String;");
  return method.callString({}).value_or(kUnknown);
}

std::string AndroidBabel::getCurrentLocaleLanguage() {
  static StaticMethod method(kBabelCompanion, "getCurrentLocaleLanguage", "()Ljava/lang/String;");
  return method.callString({}).value_or(kUnknown);
}

}  // namespace ebrin
