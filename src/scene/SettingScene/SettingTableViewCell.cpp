#include "scene/SettingScene/SettingTableViewCell.h"

#include "engine/core/Director.h"

namespace ebrin {

SettingTableViewCell* SettingTableViewCell::create() { return engine::createAutoreleased<SettingTableViewCell>(); }

engine::Size SettingTableViewCell::cellSize() {
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  return engine::Size(width, width / 1136 * 128);
}

}  // namespace ebrin
