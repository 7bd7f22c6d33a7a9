/*
 * Builds an item around a main picture, places decorations round its centre and turns a short
 * touch into a handler call. A touch counts only if it begins on a child, then its travel adds up
 * in moved, and on release that sum decides between tap and drag. A tap runs the stored handler
 * first and the onTap hook after it.
 */
#include "view/GalleryItem.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "view/HitTest.h"
#include "view/NeverEmpty.h"

namespace ebrin {

bool GalleryItemBase::init(engine::Sprite* mainPicture) {
  if (mainPicture == nullptr || !engine::Layer::init()) {
    return false;
  }
  // A point, not a window-sized layer: the carousel scales it about its origin.
  setContentSize(engine::Size());
  // Installs a handler that does nothing, since onTouchEnded calls the handler without testing it
  // and an empty std::function would throw.
  removeOnTapHandler();
  picture = mainPicture;
  picture->setPosition(engine::Vec2(0, 0));
  picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  picture->setIgnoreAnchorPointForPosition(false);
  addChild(picture, 0, kPictureTag);
  setSwallowsTouches(false);
  setTouchEnabled(true);
  return true;
}

GalleryItemBase* GalleryItemBase::addSatellite(engine::Node* node, float angle) {
  addChild(node);
  const engine::Size& size = node->getContentSize();
  // A node of 100 by 41 sits 141 / 1.41 = 100 points out; at 90 degrees that is about (0, 100).
  const double distance = (size.width + size.height) / 1.41;
  const double radians = angle * 3.1415927 / 180;
  node->setPosition(engine::Vec2(static_cast<float>(std::cos(radians) * distance),
                                 static_cast<float>(std::sin(radians) * distance)));
  return this;
}

void GalleryItemBase::setOnTapHandler(TapHandler handler) { onTapHandler = neverEmpty(std::move(handler)); }

void GalleryItemBase::removeOnTapHandler() { onTapHandler = neverEmpty(TapHandler()); }

engine::Node* GalleryItemBase::childAt(const engine::Touch* touch) const {
  for (engine::Node* child : getChildren()) {
    if (isHit(child, touch)) {
      return child;
    }
  }
  return nullptr;
}

bool GalleryItemBase::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (childAt(touch) == nullptr) {
    return false;
  }
  moved = 0;
  engine::log("GalleryItem touch began");
  return true;
}

void GalleryItemBase::onTouchMoved(engine::Touch* touch, engine::Event*) { moved += touch->getDelta().length(); }

void GalleryItemBase::onTouchEnded(engine::Touch* touch, engine::Event* event) {
  // The travel is a path length: 6 points out and 6 back make 12, a drag, although the finger ends
  // where it began.
  if (moved >= kDragTravel) {
    return;
  }
  engine::log("GalleryItem touched: %p / %p", static_cast<void*>(touch), static_cast<void*>(event));
  // The hit test runs again here, so lifting the finger off every child is no tap, and the handler
  // gets the child under the release point.
  if (engine::Node* child = childAt(touch)) {
    // A copy: the handler may replace itself or close the gallery.
    const TapHandler handler = onTapHandler;
    handler(touch, child);
    onTap();
  }
}

}  // namespace ebrin
