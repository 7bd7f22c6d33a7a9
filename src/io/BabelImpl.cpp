#include "io/BabelImpl.h"

#include "engine/core/FileUtils.h"
#include "platform/Platform.h"

namespace ebrin {

Either<std::string, std::string> PlatformBabel::find(const std::string& path) {
  if (engine::FileUtils::getInstance()->isFileExist(path)) {
    return right(path);
  }
  return left(path + " not found.");
}

// The device language changes only between runs, while it is asked for at
// every resource look-up: one platform query (and one log line) per run.
Lang PlatformBabel::getDeviceLanguage() {
  if (!deviceLanguage_) {
    deviceLanguage_ =
        langForLocale(platform::getCurrentLocaleLanguage(), platform::getCurrentLocaleCountry());
  }
  return *deviceLanguage_;
}

}  // namespace ebrin
