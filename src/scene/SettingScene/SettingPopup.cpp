/*
 * Builds the common popup frame in init and hangs titles on it. The panel has to become the base
 * layer before anything asks for its size or adds content to it.
 */
#include "scene/SettingScene/SettingPopup.h"

#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "scene/SettingScene/CoveringScreen.h"
#include "view/Button.h"

namespace ebrin {

bool SettingPopup::init() {
  if (!AlertLayer::init()) {
    return false;
  }
  engine::Sprite* panel = engine::Sprite::create(Babel::getInstance()->find("common_ui/bg_popup.webp"));
  if (panel == nullptr) {
    return false;
  }
  setBaseLayerWithSprite(panel);
  addChild(createCloseButton([this](engine::Ref*) { dismiss(true); }), 1);
  allowDismissOnTouchOuterFrame(true);
  return true;
}

void SettingPopup::addTitle(const std::string& picture, float top) {
  engine::Sprite* title = engine::Sprite::create(Babel::getInstance()->find(picture));
  // Positions refer to the centre: a title 60 high with `top` 400 is centred at 430.
  title->setPosition(engine::Vec2(getPanelSize().width / 2, top + title->getContentSize().height / 2));
  getBaseLayer()->addChild(title);
}

}  // namespace ebrin
