#include "view/Gallery.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/Director.h"
#include "engine/core/Value.h"
#include "engine/input/Touch.h"
#include "engine/render/Sprite.h"
#include "view/Force.h"
#include "view/NeverEmpty.h"

namespace ebrin {

namespace {

// Items this far beyond the screen's edges are still laid out, so that none
// pops in at the edge.
constexpr float kVisibleMargin = 100;
// Up to this many items share the carousel's width.
constexpr int kItemsAcross = 5;
// The speed that settles a slow release onto the nearest item, in points per frame.
constexpr float kSettleSpeed = 10;

}  // namespace

bool GalleryBase::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  setContentSize(engine::Director::getInstance()->getVisibleSize());
  removeOnTopItemHandler();
  // The items underneath take the same touches, to tell taps from drags.
  setSwallowsTouches(false);
  setTouchEnabled(true);
  return true;
}

void GalleryBase::addChild(engine::Node* child, int localZOrder, int tag) {
  if (child != nullptr && child->getParent() == nullptr) {
    child->setUserObject(engine::Integer::create(static_cast<int>(getChildrenCount())));
  }
  engine::Layer::addChild(child, localZOrder, tag);
}

void GalleryBase::onEnter() {
  engine::Layer::onEnter();
  updatePosition();
}

void GalleryBase::setOnTopItemHandler(TopItemHandler handler) { onTopItemHandler = neverEmpty(std::move(handler)); }

void GalleryBase::removeOnTopItemHandler() { onTopItemHandler = neverEmpty(TopItemHandler()); }

void GalleryBase::setSpeed(float value) {
  inertia.setSpeed(value);
  markDirty();
}

float GalleryBase::dotsPerItem() const {
  const engine::Size& size = getContentSize();
  const int across = std::min(static_cast<int>(getChildrenCount()), kItemsAcross);
  return std::max(size.height / 3, size.width / static_cast<float>(across));
}

float GalleryBase::zoomAt(float x) {
  const float exponent = x * x / 50000.f;
  return static_cast<float>(0.55 * (0.9 + 0.75 / std::pow(3.0, static_cast<double>(exponent))));
}

float GalleryBase::restingOffset(float at, float spacing) {
  return static_cast<float>(std::round(static_cast<double>(at / spacing)) * spacing);
}

int GalleryBase::indexOf(const engine::Node* child) {
  const auto* index = dynamic_cast<const engine::Integer*>(child->getUserObject());
  if (index == nullptr) {
    throw std::bad_cast();
  }
  return index->getValue();
}

void GalleryBase::updatePosition() {
  const std::vector<engine::Node*>& children = getChildren();
  if (children.empty()) {
    return;
  }
  const float spacing = dotsPerItem();
  const engine::Size& size = getContentSize();
  const float total = spacing * static_cast<float>(children.size());
  const float band = size.width / 2 + kVisibleMargin;
  const float height = size.height / 1.8f;

  GalleryItemBase* front = nullptr;
  int frontIndex = 0;
  float frontZoom = 0;
  for (engine::Node* child : children) {
    GalleryItemBase& item = itemOf(child);
    const int index = indexOf(child);
    float x = static_cast<float>(index) * spacing - offset;
    while (x > total / 2) {
      x -= total;
    }
    while (x < -total / 2) {
      x += total;
    }
    if (x < -band || x > band) {
      item.setVisible(false);
      item.setTouchEnabled(false);
      continue;
    }
    item.setPosition(engine::Vec2(x, 0));
    const float zoom = zoomAt(x);
    // A picture that has not arrived yet has no height: the item shows
    // nothing, and its scale must stay a number until the picture comes.
    const float pictureHeight = item.getPicture()->getContentSize().height;
    item.setScale(pictureHeight > 0 ? zoom * height / pictureHeight : zoom);
    item.setVisible(true);
    item.setTouchEnabled(true);
    item.setLocalZOrder(static_cast<int>(-(x * x)));
    // On equal zoom the item added first stays in front.
    if (front == nullptr || frontZoom < zoom || (frontZoom == zoom && index < frontIndex)) {
      front = &item;
      frontIndex = index;
      frontZoom = zoom;
    }
  }
  if (front != nullptr && front != topItem) {
    topItem = front;
    // A copy: the handler may replace itself.
    const TopItemHandler handler = onTopItemHandler;
    handler(front);
  }
}

void GalleryBase::visit(engine::Renderer& renderer, const engine::AffineTransform& parentTransform) {
  glide();
  engine::Layer::visit(renderer, parentTransform);
}

void GalleryBase::glide() {
  if (inertia.isResting() || touching) {
    return;
  }
  const float spacing = dotsPerItem();
  Kaidan(offset, spacing).apply(inertia);
  const float next = offset + inertia.getSpeed();
  if (inertia.isResting()) {
    // At rest an item sits exactly in the centre.
    offset = restingOffset(next, spacing);
  } else {
    offset = next;
    // Frames are drawn only when something changed: the glide goes on.
    markDirty();
  }
  updatePosition();
}

bool GalleryBase::onTouchBegan(engine::Touch*, engine::Event*) {
  touching = true;
  dragSum = 0;
  return true;
}

void GalleryBase::onTouchMoved(engine::Touch* touch, engine::Event*) {
  const float dx = touch->getDelta().x;
  touching = true;
  offset -= dx;
  dragSum += dx;
  if (getChildrenCount() > 0) {
    inertia.setSpeed(-dx);
    updatePosition();
  }
}

void GalleryBase::onTouchEnded(engine::Touch*, engine::Event*) {
  touching = false;
  if (std::fabs(inertia.getSpeed()) > 1) {
    // A flick: the glide takes over from the last step's speed.
    markDirty();
    return;
  }
  // A slow release after a drag either way settles on the nearest item; a
  // tap (no net movement) leaves the ring where it is.
  if (std::fabs(dragSum) > 1 && getChildrenCount() > 0) {
    const int across = std::min(static_cast<int>(getChildrenCount()), kItemsAcross);
    float d = offset / (getContentSize().width / static_cast<float>(across));
    while (d > 0.5f) {
      d -= 1;
    }
    while (d < -0.5f) {
      d += 1;
    }
    // An item already in the centre needs no push (one would carry the
    // ring on to the next item).
    if (d != 0) {
      inertia.setSpeed(d > 0 ? -kSettleSpeed : kSettleSpeed);
      markDirty();
    }
  }
}

}  // namespace ebrin
