/*
 * Builds a tappable layer from two pictures by wrapping them in a one-item menu. Both create
 * overloads run an initWithImage on a new object, and the target-and-selector form packs its pair
 * into a lambda and goes on through the callback form, so the children are built in one place.
 */
#include "view/Button.h"

#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"

Button* Button::create(const std::string& normal, const std::string& pressed, engine::Ref* target,
                       Selector selector) {
  return engine::createAutoreleasedWith<Button>(
      [&](Button& button) { return button.initWithImage(normal, pressed, target, selector); });
}

Button* Button::create(const std::string& normal, const std::string& pressed, const Callback& callback) {
  return engine::createAutoreleasedWith<Button>(
      [&](Button& button) { return button.initWithImage(normal, pressed, callback); });
}

bool Button::initWithImage(const std::string& normal, const std::string& pressed, engine::Ref* target,
                           Selector selector) {
  // The target is not retained: it is usually the button's own parent, which
  // outlives it, and a reference would keep both alive for ever.
  return initWithImage(normal, pressed, [target, selector](engine::Ref* sender) {
    // With either half of the pair null, a tap does nothing.
    if (target != nullptr && selector != nullptr) {
      (target->*selector)(sender);
    }
  });
}

bool Button::initWithImage(const std::string& normal, const std::string& pressed, const Callback& callback) {
  if (!engine::Layer::init()) {
    return false;
  }
  engine::Sprite* normalSprite = engine::Sprite::create(normal);
  engine::Sprite* pressedSprite = engine::Sprite::create(pressed);
  if (normalSprite == nullptr || pressedSprite == nullptr) {
    return false;
  }
  // Calling an empty std::function throws, so a missing callback is replaced by one that does
  // nothing.
  item_ = engine::MenuItemSprite::create(normalSprite, pressedSprite, callback ? callback : [](engine::Ref*) {});
  if (item_ == nullptr) {
    return false;
  }
  engine::Menu* menu = engine::Menu::create({item_});
  if (menu == nullptr) {
    return false;
  }
  menu->setPosition(engine::Vec2(0, 0));
  addChild(menu);
  // Only the normal picture counts here: a larger pressed picture does not enlarge the button.
  setContentSize(normalSprite->getContentSize());
  return true;
}
