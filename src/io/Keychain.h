#pragma once

#include <string>

namespace ebrin {

// The store of the per-install key. Keys live in the settings store, whose
// file is private to the user; they are never logged.
class Keychain {
 public:
  // A new key from the platform (on the desktop, 128 random bits from the OS
  // generator in hexadecimal; on Android, the device's advertising
  // identifier); empty when the platform cannot make one.
  static std::string createKey();
  // Stores the key under the identifier and flushes.
  static void setKeyWithIdentifier(const std::string& key, const std::string& identifier);
  // The stored key, or an empty string.
  static std::string getKeyForIdentifier(const std::string& identifier);
};

// Makes sure a per-install secret exists under "kSecretKey". Called once at
// start-up, before anything sends a request. When the platform cannot make a
// key the secret stays empty and the next start tries again.
void initSecret();

}  // namespace ebrin
