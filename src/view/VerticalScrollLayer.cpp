#include "view/VerticalScrollLayer.h"

#include <cmath>

#include "engine/core/Director.h"
#include "view/HitTest.h"

namespace ebrin {

namespace {

// The share of the distance beyond a limit that one frame of spring-back covers.
constexpr float kSpring = 0.2f;

float visibleHeight() { return engine::Director::getInstance()->getVisibleSize().height; }

}  // namespace

VerticalScrollLayer* VerticalScrollLayer::create(engine::Node* content) {
  return engine::createAutoreleased<VerticalScrollLayer>(content);
}

bool VerticalScrollLayer::init(engine::Node* node) {
  if (node == nullptr || !engine::Layer::init()) {
    return false;
  }
  content = node;
  content->setAnchorPoint(engine::Vec2(0, 0));
  content->setPosition(engine::Vec2(0, 0));
  addChild(content);
  setContentSize(engine::Size(content->getContentSize().width, visibleHeight()));
  setAnchorPoint(engine::Vec2(0, 0));
  setSwallowsTouches(false);
  setTouchEnabled(true);
  moveAbs(lowestOffset());
  return true;
}

void VerticalScrollLayer::moveAbs(float y) {
  offset = y;
  content->setPosition(engine::Director::getInstance()->getVisibleOrigin() + engine::Vec2(0, y));
}

void VerticalScrollLayer::moveDelta(float dy) { moveAbs(offset + dy); }

float VerticalScrollLayer::lowestOffset() const { return visibleHeight() - content->getContentSize().height; }

float VerticalScrollLayer::highestOffset() const {
  const float height = content->getContentSize().height;
  return height > visibleHeight() ? 0.f : lowestOffset();
}

bool VerticalScrollLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisibleOnStage() || !isHit(this, touch)) {
    return false;
  }
  dragging = true;
  return true;
}

void VerticalScrollLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  dragging = true;
  const float dy = touch->getDelta().y;
  moveDelta(dy);
  inertia.setSpeed(dy);
}

void VerticalScrollLayer::onTouchEnded(engine::Touch*, engine::Event*) {
  dragging = false;
  // The glide runs from the drawing step: make sure the next frame is drawn.
  markDirty();
}

void VerticalScrollLayer::onTouchCancelled(engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); }

void VerticalScrollLayer::draw(engine::Renderer& renderer, const engine::AffineTransform& world, uint8_t opacity,
                               const engine::Color3B& color) {
  if (!dragging) {
    glide();
  }
  engine::Layer::draw(renderer, world, opacity, color);
}

void VerticalScrollLayer::glide() {
  friction.apply(inertia);
  // A speed at rest moves nothing: adding its leftover would keep nudging
  // the content across a limit and the frame would never rest.
  if (!inertia.isResting()) {
    moveAbs(offset + inertia.getSpeed());
  }
  const float lowest = lowestOffset();
  const float highest = highestOffset();
  float excess = 0;
  float step = 0;
  float target = 0;
  if (offset > highest) {
    excess = offset - highest;
    step = -std::ceil(excess * kSpring);
    target = highest;
  } else if (offset < lowest) {
    excess = offset - lowest;
    step = -std::floor(excess * kSpring);
    target = lowest;
  } else {
    return;
  }
  if (excess * (excess + step) <= 0) {
    moveAbs(target);
    // A speed still pushing outwards would only throw the content out again
    // to be pulled back within the same frame: the limit ends the glide.
    if (inertia.getSpeed() * excess > 0) {
      inertia.setSpeed(0);
    }
  } else {
    inertia.addSpeedDecrease(step * 0.5f);
    moveDelta(step);
  }
}

}  // namespace ebrin
