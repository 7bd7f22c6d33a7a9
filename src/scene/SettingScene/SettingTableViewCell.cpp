/*
 * Creates the row object and works out the shared row size from the current visible width and
 * scale on each call.
 */
#include "scene/SettingScene/SettingTableViewCell.h"

#include "engine/core/Director.h"
#include "view/ScreenScale.h"

namespace ebrin {

SettingTableViewCell* SettingTableViewCell::create() { return engine::createAutoreleased<SettingTableViewCell>(); }

engine::Size SettingTableViewCell::cellSize() {
  return engine::Size(engine::Director::getInstance()->getVisibleSize().width, screenScale() * 128);
}

}  // namespace ebrin
