#pragma once

#include <optional>
#include <string>

#include "common/Either.h"
#include "io/Lang.h"

namespace ebrin {

// What only the platform can answer for localization: does a resource file
// exist, and which language is the device set to.
class BabelImpl {
 public:
  virtual ~BabelImpl() = default;
  // Right(path) when the file exists, Left(path + " not found.") otherwise.
  virtual Either<std::string, std::string> find(const std::string& path) = 0;
  virtual Lang getDeviceLanguage() = 0;
};

// Files through the engine's file access (relative to its search paths, the
// package root among them); the device language from the platform's locale
// (platform/Platform.h), read once per run.
class PlatformBabel : public BabelImpl {
 public:
  Either<std::string, std::string> find(const std::string& path) override;
  Lang getDeviceLanguage() override;

 private:
  std::optional<Lang> deviceLanguage_;
};

}  // namespace ebrin
