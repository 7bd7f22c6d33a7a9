/*
 * Sets up a modal layer that claims touches, stretches a background over the visible area and
 * takes in one carousel. The background and the carousel are found again by their tags, and the
 * tag is also what tells whether a carousel is already there. Dismissal is passed on to a stored
 * handler.
 */
#include "view/GalleryLayer.h"

#include "common/Exception.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"

namespace ebrin {

bool GalleryLayerBase::dismiss() {
  // Without a handler nothing is closed, and false tells the caller so.
  if (!onDismiss) {
    return false;
  }
  // A copy: closing removes this layer, handler and all.
  const std::function<void()> handler = onDismiss;
  handler();
  return true;
}

bool GalleryLayerBase::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 0), 0, 0)) {
    return false;
  }
  setSwallowsTouches(true);
  setTouchEnabled(true);
  setColor(engine::Color3B(0, 0, 0));

  engine::Sprite* background = engine::Sprite::create(Babel::getInstance()->find("common_ui/menu-bg.webp"));
  if (background == nullptr) {
    return false;
  }
  engine::Director* director = engine::Director::getInstance();
  const engine::Size visible = director->getVisibleSize();
  const engine::Size& picture = background->getContentSize();
  background->setAnchorPoint(engine::Vec2(0, 0));
  // Each axis has its own factor, so the proportions may change: a picture 1000 wide on 500
  // visible points gets 0.5 across, whatever its height needs.
  background->setScaleX(visible.width / picture.width);
  background->setScaleY(visible.height / picture.height);
  background->setPosition(director->getVisibleOrigin());
  addChild(background, 0, kBackgroundTag);
  return true;
}

bool GalleryLayerBase::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void GalleryLayerBase::insertGallery(GalleryBase* gallery) {
  // Checked before anything is added, so a refused carousel leaves the layer as it was.
  if (hasGallery()) {
    engine::log("Gallery is already inserted");
    EBRIN_THROW("Gallery is already inserted");
  }
  const engine::Size& size = getContentSize();
  gallery->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  addChild(gallery, 0, kGalleryTag);
}

}  // namespace ebrin
