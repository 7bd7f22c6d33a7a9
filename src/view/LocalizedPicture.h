#pragma once
// Pictures of the novel package in the reader's language: a sprite, or a
// menu item of a normal and a pressed picture, made from package paths
// ("common_ui/button_close.webp") as Babel resolves them. A path the package
// lacks throws, as Babel::find does; a file that does not load gives none.
// Main thread; what they make is autoreleased.

#include <string>

#include "engine/render/MenuItem.h"

namespace engine {
class Sprite;
}

namespace ebrin {

engine::Sprite* localizedSprite(const std::string& path);

engine::MenuItemImage* localizedMenuItem(const std::string& normal, const std::string& pressed,
                                         const engine::MenuItem::Callback& callback);

}  // namespace ebrin
