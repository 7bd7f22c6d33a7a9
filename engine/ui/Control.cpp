/*
 * Turns touches into control events and runs the handlers registered for them. `init` registers a
 * swallowing listener whose callbacks forward to the virtual touch methods, so a subclass changes
 * behaviour by overriding those. After the default claim the highlight follows the finger in and
 * out of the control, and the place of release decides between the inside and the outside event.
 */
#include "engine/ui/Control.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

constexpr Color3B kDimmed(150, 150, 150);

}  // namespace

bool Control::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setCascadeColorEnabled(true);
  setCascadeOpacityEnabled(true);
  listener_ = TouchListener::create();
  listener_->setSwallowTouches(true);
  // Enabled state and visibility are tested ahead of the virtual call, so an override of
  // `onTouchBegan` need not repeat them.
  listener_->onTouchBegan = [this](Touch* t, Event* e) {
    return enabled_ && isVisibleOnStage() && onTouchBegan(t, e);
  };
  listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
  listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
  listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
  Director::getInstance()->getEventDispatcher()->addTouchListener(listener_.get(), this);
  return true;
}

void Control::addHandler(EventType events, Handler handler) {
  if (handler) handlers_.push_back(Entry{static_cast<unsigned>(events), std::move(handler)});
}

void Control::removeHandlers(EventType events) {
  const unsigned removed = static_cast<unsigned>(events);
  std::vector<Entry> kept;
  for (Entry& entry : handlers_) {
    // Clears just the named bits: an entry for TouchDown and TouchCancel (1 | 8 = 9) that loses
    // TouchDown stays with 8. An entry left with no bits is dropped.
    entry.events &= ~removed;
    if (entry.events != 0) kept.push_back(std::move(entry));
  }
  handlers_ = std::move(kept);
}

void Control::sendActionsForControlEvents(EventType events) {
  // A handler may remove handlers or the control itself.
  RefPtr<Control> keep(this);
  // Handlers run from a copy: one removed during the round still runs in it, and one added waits
  // for the next.
  const std::vector<Entry> snapshot = handlers_;
  // Sends one event per set bit, lowest first. ValueChanged (16) is the upper bound, so a higher
  // flag would need this limit raised.
  for (unsigned bit = 1; bit != 0 && bit <= static_cast<unsigned>(EventType::ValueChanged); bit <<= 1) {
    if ((static_cast<unsigned>(events) & bit) == 0) continue;
    for (const Entry& entry : snapshot) {
      if ((entry.events & bit) != 0) entry.handler(this, static_cast<EventType>(bit));
    }
  }
}

void Control::setEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  highlighted_ = false;
  setColor(enabled ? Color3B::white() : kDimmed);
}

bool Control::isTouchInside(const Touch* touch) const {
  const Vec2 world = touch->getLocation();
  if (!Rect(Vec2(), getContentSize()).containsPoint(convertToNodeSpace(world))) return false;
  // Walks up all ancestors, because scroll views can be nested and each clipping one can hide the
  // point.
  for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
    const auto* scroll = dynamic_cast<const ScrollView*>(node);
    if (scroll != nullptr && scroll->isClippingToBounds() && !scroll->isPointInView(world)) return false;
  }
  return true;
}

bool Control::onTouchBegan(Touch* touch, Event*) {
  if (!isTouchInside(touch)) return false;
  highlighted_ = true;
  sendActionsForControlEvents(EventType::TouchDown);
  return true;
}

void Control::onTouchMoved(Touch* touch, Event*) { highlighted_ = isTouchInside(touch); }

void Control::onTouchEnded(Touch* touch, Event*) {
  highlighted_ = false;
  sendActionsForControlEvents(isTouchInside(touch) ? EventType::TouchUpInside : EventType::TouchUpOutside);
}

void Control::onTouchCancelled(Touch*, Event*) {
  highlighted_ = false;
  sendActionsForControlEvents(EventType::TouchCancel);
}

}  // namespace engine
