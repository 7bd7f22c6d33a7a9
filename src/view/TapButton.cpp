/*
 * Swaps two child nodes as a finger comes and goes, and turns a touch that stays short and ends on
 * the button into a tap. onTouchBegan starts `tracking`; once it is cleared, later moves and the
 * end of that touch do nothing. The nodes' visibility doubles as the pressed state, so press() and
 * release() need a successful init() first.
 */
#include "view/TapButton.h"

#include <algorithm>
#include <new>

#include "engine/render/Sprite.h"
#include "view/HitTest.h"
#include "view/NeverEmpty.h"
#include "view/TouchTravel.h"

namespace ebrin {

TapButton* TapButton::create(const std::string& normal, const std::string& pressed) {
  engine::Sprite* normalSprite = engine::Sprite::create(normal);
  engine::Sprite* pressedSprite = engine::Sprite::create(pressed);
  if (normalSprite == nullptr || pressedSprite == nullptr) {
    return nullptr;
  }
  return createFromNode(normalSprite, pressedSprite);
}

TapButton* TapButton::createFromNode(engine::Node* normal, engine::Node* pressed) {
  return engine::createAutoreleased<TapButton>(normal, pressed);
}

bool TapButton::init(engine::Node* normal, engine::Node* pressed) {
  if (normal == nullptr || pressed == nullptr || !engine::Layer::init()) {
    return false;
  }
  // onTouchEnded calls the handler without a check, so it is set through neverEmpty() from the
  // start.
  removeOnTapHandler();
  normalNode = normal;
  pressedNode = pressed;
  for (engine::Node* node : {normal, pressed}) {
    node->setAnchorPoint(engine::Vec2(0, 0));
    node->setPosition(engine::Vec2(0, 0));
    addChild(node);
  }
  const engine::Size& a = normal->getContentSize();
  const engine::Size& b = pressed->getContentSize();
  setContentSize(engine::Size(std::max(a.width, b.width), std::max(a.height, b.height)));
  setAnchorPoint(engine::Vec2(0, 0));
  setSwallowsTouches(false);
  setTouchEnabled(true);
  release();
  return true;
}

void TapButton::press() {
  normalNode->setVisible(false);
  pressedNode->setVisible(true);
}

void TapButton::release() {
  normalNode->setVisible(true);
  pressedNode->setVisible(false);
}

void TapButton::setOnTapHandler(TapHandler handler) { onTapHandler = neverEmpty(std::move(handler)); }

void TapButton::removeOnTapHandler() { onTapHandler = neverEmpty(TapHandler()); }

bool TapButton::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisibleOnStage() || !isHit(this, touch)) {
    return false;
  }
  press();
  moved = 0;
  tracking = true;
  return true;
}

void TapButton::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (!tracking) {
    return;
  }
  // Travel adds up along the path, not from the starting point: 12 points right and 12 back make
  // 24, over the limit of 20, and the tap is lost although the finger is back where it began.
  if (!addTravel(moved, touch)) {
    release();
    tracking = false;
    return;
  }
  const bool on = isHit(this, touch);
  // Switches only when the finger crosses the button's edge; sliding back on presses it again.
  if (on && normalNode->isVisible()) {
    press();
  } else if (!on && pressedNode->isVisible()) {
    release();
  }
}

void TapButton::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (!tracking) {
    return;
  }
  tracking = false;
  if (isHit(this, touch)) {
    onTap();
    // A copy: the handler may replace itself.
    const TapHandler handler = onTapHandler;
    handler(touch, this);
  }
  // Runs after the handler, so the button and its nodes must still exist when that returns.
  release();
}

void TapButton::onTouchCancelled(engine::Touch*, engine::Event*) {
  tracking = false;
  release();
}

}  // namespace ebrin
