/*
 * Slides a panel in from the left edge with a handle attached to its right side. The offset, from
 * 0 (closed) to the panel width (open), is the one value from which moveAbs places both nodes;
 * dragging and animation both go through it. A touch on the handle starts a drag, its end chooses
 * a target motion, and draw then advances that motion one step per frame until it arrives and goes
 * idle. The appear handler runs when the handle is touched, the hidden handler when closing is
 * complete.
 */
#include "view/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "view/HitTest.h"
#include "view/NeverEmpty.h"
#include "view/TouchTravel.h"

namespace ebrin {

namespace {

constexpr int kPanelZ = 10;
constexpr int kHandleZ = 100;
// The share of the remaining distance that one frame covers.
constexpr float kEase = 0.2f;

}  // namespace

Slider* Slider::create(engine::Node* panel, engine::Node* handle, float handleYRatio, float secondRatio) {
  return engine::createAutoreleased<Slider>(panel, handle, handleYRatio, secondRatio);
}

bool Slider::init(engine::Node* panel, engine::Node* handle, float ratio, float) {
  if (panel == nullptr || handle == nullptr || !engine::Layer::init()) {
    return false;
  }
  removeOnAppearHandler();
  removeOnHiddenHandler();
  panelNode = panel;
  handleNode = handle;
  handleYRatio = ratio;
  for (engine::Node* node : {panel, handle}) {
    node->setAnchorPoint(engine::Vec2(0, 0));
    node->setPosition(engine::Vec2(0, 0));
  }
  addChild(panel, kPanelZ);
  addChild(handle, kHandleZ);
  moveAbs(0);
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

float Slider::panelWidth() const { return panelNode->getContentSize().width; }

void Slider::moveAbs(float x) {
  const float width = panelWidth();
  offset = std::clamp(x, 0.f, width);
  // With a width of 300, offset 0 puts the panel at x = -300, just off the left edge, and offset
  // 300 puts it at 0.
  panelNode->setPosition(engine::Vec2(offset - width, 0));
  const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
  // The scaled height is subtracted so that the ratio sets the handle's top edge: 640 * 0.5 - 80 =
  // 240 for the lower one.
  handleNode->setPosition(engine::Vec2(
      offset + 1, visibleHeight * handleYRatio - handleNode->getContentSize().height * handleNode->getScaleY()));
}

void Slider::moveDelta(float dx) { moveAbs(offset + dx); }

float Slider::nowXPercent() const { return offset / panelWidth(); }

void Slider::moveTo(Motion target) {
  motion = target;
  // The animation runs from the drawing step: make sure the next frame is drawn.
  markDirty();
}

void Slider::onAppear() {
  hidden = false;
  onAppearHandler();
}

void Slider::onHidden() {
  hidden = true;
  onHiddenHandler();
}

void Slider::setOnAppearHandler(Handler handler) { onAppearHandler = neverEmpty(std::move(handler)); }
void Slider::removeOnAppearHandler() { onAppearHandler = neverEmpty(Handler()); }
void Slider::setOnHiddenHandler(Handler handler) { onHiddenHandler = neverEmpty(std::move(handler)); }
void Slider::removeOnHiddenHandler() { onHiddenHandler = neverEmpty(Handler()); }

bool Slider::claimsTouchAt(const engine::Vec2& location) const {
  // An open panel keeps the touch from what lies below it.
  return isVisibleOnStage() && (!hidden || isHit(handleNode, location));
}

bool Slider::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisibleOnStage()) {
    return false;
  }
  if (isHit(handleNode, touch)) {
    onAppear();
    dragging = true;
    moved = 0;
    return true;
  }
  // The handle was not hit, so the touch is claimed only while the panel is not hidden, and its
  // moves and end are then ignored.
  dragging = false;
  return claimsTouchAt(touch->getLocation());
}

void Slider::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (!dragging) {
    return;
  }
  moved += touch->getDelta().length();
  moveDelta(touch->getDelta().x);
}

void Slider::onTouchEnded(engine::Touch*, engine::Event*) {
  if (!dragging) {
    return;
  }
  // A drag settles on the nearer side, while a tap toggles: at offset 180 of 300 the share is 0.6,
  // so a drag opens fully and a tap closes.
  const bool mostlyOpen = nowXPercent() >= 0.5f;
  if (moved >= kTapTravelLimit) {
    moveTo(mostlyOpen ? Motion::Open : Motion::Close);
  } else {
    moveTo(mostlyOpen ? Motion::Close : Motion::Open);
  }
  dragging = false;
  moved = 0;
}

void Slider::onTouchCancelled(engine::Touch*, engine::Event*) {
  dragging = false;
  moved = 0;
}

void Slider::draw(engine::Renderer& renderer, const engine::AffineTransform& world, uint8_t opacity,
                  const engine::Color3B& color) {
  // A drag holds the animation still, so the two never move the panel in the same frame.
  if (!dragging && motion != Motion::Idle) {
    animate();
  }
  engine::Layer::draw(renderer, world, opacity, color);
}

void Slider::animate() {
  const float width = panelWidth();
  if (motion == Motion::Close) {
    // Rounding up makes each step at least one point while the panel is out, so the glide ends:
    // 100 moves by 20, and at 1 the step is 1 and closing finishes.
    const float step = std::ceil(offset * kEase);
    if (offset <= 0 || offset <= step) {
      moveAbs(0);
      // Goes idle before the handler runs, so a moveTo made inside the handler is not overwritten.
      motion = Motion::Idle;
      onHidden();
    } else {
      moveDelta(-step);
    }
  } else if (motion == Motion::Open) {
    if (offset >= width) {
      moveAbs(width);
      motion = Motion::Idle;
    } else {
      // From 299 of 300 the step is 1, which reaches the width; the next animated frame finds it
      // there and goes idle.
      moveDelta(std::ceil((width - offset) * kEase));
    }
  }
}

}  // namespace ebrin
