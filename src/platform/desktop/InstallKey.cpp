#include <string>

#include "common/RandomKey.h"
#include "platform/Platform.h"

namespace ebrin::platform {

// The desktop has no device identifier to offer: the key is random, made once
// per installation and kept by the key store.
std::string createInstallKey() { return randomKey(); }

}  // namespace ebrin::platform
