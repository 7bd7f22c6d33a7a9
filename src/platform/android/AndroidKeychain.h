#pragma once
// The per-install key on Android: the device's advertising identifier, asked
// of the platform layer's Identifer. Any thread. The identifier names the
// device: it is never logged.

#include <string>

namespace ebrin {

class AndroidKeychain {
 public:
  // The identifier, or an empty string when the platform layer cannot be
  // asked or throws.
  static std::string createKeyFromAdvertisingIdentifier();
};

}  // namespace ebrin
