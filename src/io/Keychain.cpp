/*
 * Generates the per-install secret on the first start and keeps it in the settings store, where
 * later starts find it and leave it alone.
 */
#include "io/Keychain.h"

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "io/SettingsKeys.h"
#include "platform/Platform.h"

namespace ebrin {

std::string Keychain::createKey() { return platform::createInstallKey(); }

void Keychain::setKeyWithIdentifier(const std::string& key, const std::string& identifier) {
  auto* store = engine::SettingsStore::getInstance();
  store->setStringForKey(identifier, key);
  store->flush();
}

std::string Keychain::getKeyForIdentifier(const std::string& identifier) {
  return engine::SettingsStore::getInstance()->getStringForKey(identifier, "");
}

void initSecret() {
  if (!Keychain::getKeyForIdentifier(keys::kSecretKey).empty()) {
    return;
  }
  engine::logDebug("create new key..");
  Keychain::setKeyWithIdentifier(Keychain::createKey(), keys::kSecretKey);
  // The key is read back instead of testing what createKey gave, so an empty key and a value the
  // store did not keep both end in the warning.
  if (Keychain::getKeyForIdentifier(keys::kSecretKey).empty()) {
    engine::logWarning("no per-install key could be made; requests carry an empty secret");
  }
}

}  // namespace ebrin
