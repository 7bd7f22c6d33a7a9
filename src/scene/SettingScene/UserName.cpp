/*
 * Checks a name's length, stores it locally and posts it to the server, in that order. A refused
 * name gets no further than the notice, and a failed request ends in the log without undoing the
 * store.
 */
#include "scene/SettingScene/UserName.h"

#include "common/StringUtil.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "extension/PopupAlertLayer.h"
#include "io/BuildSettings.h"
#include "io/Busho.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"

namespace ebrin {

bool isAcceptableName(const std::string& name) {
  const std::size_t characters = strlenUTF8(name);
  return characters >= 1 && characters <= kMaxNameCharacters;
}

void registerName(const std::string& name) {
  const std::string url = BuildSettings::apiBaseUrl() + "/api/name.php";
  const Busho::Form form = {{"name", name}, {"secret", Keychain::getKeyForIdentifier(keys::kSecretKey)}};
  // The answer comes back through a callback, so it captures its own copy of `url`, which outlives
  // this function.
  Busho::getInstance()->shutsuzin(url, Busho::Method::Post, form, [url](Onsho<Json> result, Ashigaru<Json>*) {
    if (result.status() != 0) {
      engine::log("api failed:%s", url.c_str());
      return;
    }
    // An answer without a "result" entry is logged as 0.
    engine::log("%d", result.value().value("result", false) ? 1 : 0);
  });
}

bool commitName(const std::string& name, engine::Layer* screen) {
  if (!isAcceptableName(name)) {
    // The screen is captured as a plain pointer, so it must still exist when the notice's OK is
    // tapped.
    showNotice(screen, "ui/notice_desc_errorname.webp", [screen](PopupAlertLayer* notice) {
      screen->setTouchEnabled(true);
      notice->dismiss(true);
    });
    return false;
  }
  ConfigCenter::getInstance()->setUsername(name);
  registerName(name);
  return true;
}

}  // namespace ebrin
