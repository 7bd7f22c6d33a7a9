/*
 * Supplies the parts shared by screens that cover the reading scene. A screen adds the backdrop
 * and close button while it is built, its table refills rows through emptyCell, and closing thaws
 * the scene before the screen is removed.
 */
#include "scene/SettingScene/CoveringScreen.h"

#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "engine/ui/TableView.h"
#include "io/Babel.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/SettingScene/SettingTableViewCell.h"
#include "view/Button.h"
#include "view/ScreenScale.h"

namespace ebrin {

void addBackdrop(engine::Node* screen) {
  engine::Director* director = engine::Director::getInstance();
  const engine::Size size = director->getVisibleSize();
  engine::Sprite* backdrop = engine::Sprite::create(Babel::getInstance()->find("common_ui/menu-bg.webp"));
  backdrop->setAnchorPoint(engine::Vec2(0, 0));
  // Each axis has its own factor, so the picture fills the area even if its proportions change:
  // 568 wide on a 1136 screen gives 2.
  backdrop->setScaleX(size.width / backdrop->getContentSize().width);
  backdrop->setScaleY(size.height / backdrop->getContentSize().height);
  backdrop->setPosition(director->getVisibleOrigin());
  screen->addChild(backdrop, 0);
}

Button* createCloseButton(const std::function<void(engine::Ref* sender)>& callback) {
  Babel* babel = Babel::getInstance();
  Button* button =
      Button::create(babel->find("common_ui/button_close.webp"), babel->find("common_ui/button_close_on.webp"), callback);
  const engine::Size size = engine::Director::getInstance()->getVisibleSize();
  const engine::Size& own = button->getContentSize();
  button->setScale(screenScale());
  button->setPosition(engine::Vec2(size.width - own.width / 2, size.height - own.height / 2));
  return button;
}

void closeCoveringScreen(engine::Node* screen) {
  // The parent must be looked up before the removal, which detaches the screen from it.
  if (auto* scene = dynamic_cast<NovelScene*>(screen->getParent())) {
    scene->freeze(false);
  }
  screen->removeFromParentAndCleanup(true);
}

SettingTableViewCell* emptyCell(engine::TableView* table) {
  auto* cell = dynamic_cast<SettingTableViewCell*>(table->dequeueCell());
  // The cast gives null both when no cell is waiting and when the waiting one is of another type.
  if (cell == nullptr) {
    return SettingTableViewCell::create();
  }
  cell->removeAllChildrenWithCleanup(true);
  return cell;
}

}  // namespace ebrin
