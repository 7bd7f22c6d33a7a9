/*
 * Builds the overlay out of a half-opaque black layer, a centred picture and a two-item menu, all
 * sized from the visible height. The buttons start with callbacks that do nothing; the two setters
 * swap in real ones later. They use the button pointers that init() fills in, so init() must have
 * succeeded before either is called.
 */
#include "scene/NovelScene/EndingLayer.h"

#include "engine/core/Director.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"

namespace ebrin {

namespace {

// An empty std::function throws when called, so an empty handler, such as the nullptr init()
// passes, becomes a callback that does nothing.
engine::MenuItem::Callback callbackOf(EndingLayer::Handler handler) {
  if (!handler) {
    return [](engine::Ref*) {};
  }
  return [handler = std::move(handler)](engine::Ref*) { handler(); };
}

}  // namespace

EndingLayer* EndingLayer::create() { return engine::createAutoreleased<EndingLayer>(); }

EndingLayer::~EndingLayer() = default;

bool EndingLayer::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 128), 0, 0)) {
    return false;
  }
  const engine::Size size = engine::Director::getInstance()->getVisibleSize();
  // The art is drawn for a height of 640: a visible height of 960 gives 1.5.
  const float scale = size.height / 640;
  Babel* babel = Babel::getInstance();

  lineupButton = engine::MenuItemImage::create(babel->find("ui/novel_end_button_lu.webp"),
                                               babel->find("ui/novel_end_button_lu_on.webp"), callbackOf(nullptr));
  timelineButton = engine::MenuItemImage::create(babel->find("ui/novel_end_button_tl.webp"),
                                                 babel->find("ui/novel_end_button_tl_on.webp"), callbackOf(nullptr));
  if (lineupButton == nullptr || timelineButton == nullptr) {
    return false;
  }
  lineupButton->setScale(scale);
  timelineButton->setScale(scale);
  menu = engine::Menu::create({lineupButton, timelineButton});
  if (menu == nullptr) {
    return false;
  }
  menu->alignItemsVertically();
  // The z-order, not the order of adding, keeps the menu (1) above the picture (0).
  addChild(menu, 1);

  engine::Sprite* end = engine::Sprite::create(babel->find("asset/image/parts/bg_end.webp"));
  if (end == nullptr) {
    return false;
  }
  end->setScale(scale);
  end->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  addChild(end, 0);
  return true;
}

void EndingLayer::setOnTimelineButton(Handler handler) { timelineButton->setCallback(callbackOf(std::move(handler))); }

void EndingLayer::setOnLineupButton(Handler handler) { lineupButton->setCallback(callbackOf(std::move(handler))); }

}  // namespace ebrin
