/*
 * Passes each package path through Babel before the engine makes a sprite or menu item from it, so
 * callers name a picture once for all languages.
 */
#include "view/LocalizedPicture.h"

#include "engine/render/Sprite.h"
#include "io/Babel.h"

namespace ebrin {

engine::Sprite* localizedSprite(const std::string& path) {
  return engine::Sprite::create(Babel::getInstance()->find(path));
}

engine::MenuItemImage* localizedMenuItem(const std::string& normal, const std::string& pressed,
                                         const engine::MenuItem::Callback& callback) {
  Babel* babel = Babel::getInstance();
  return engine::MenuItemImage::create(babel->find(normal), babel->find(pressed), callback);
}

}  // namespace ebrin
