#include "engine/ui/SwitchControl.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

const char* const kSlideKey = "SwitchControl.slide";
// A finger that moves less than this taps.
constexpr float kDragThreshold = 6.0f;

}  // namespace

SwitchControl* SwitchControl::create(const std::string& maskFile, const std::string& onFile,
                                     const std::string& offFile, const std::string& thumbFile) {
  Sprite* mask = Sprite::create(maskFile);
  Sprite* on = Sprite::create(onFile);
  Sprite* off = Sprite::create(offFile);
  Sprite* thumb = Sprite::create(thumbFile);
  if (mask == nullptr || on == nullptr || off == nullptr || thumb == nullptr) return nullptr;
  return create(mask, on, off, thumb);
}

SwitchControl* SwitchControl::create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb) {
  return createAutoreleased<SwitchControl>(mask, on, off, thumb);
}

bool SwitchControl::init(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb) {
  if (mask == nullptr || on == nullptr || off == nullptr || thumb == nullptr || !Control::init()) {
    return false;
  }
  setContentSize(mask->getContentSize());
  mask->setAnchorPoint(Vec2(0, 0));
  mask->setPosition(0, 0);
  clip_ = ClippingNode::create(mask);
  clip_->setAlphaThreshold(0.5f);  // the mask's shape, not its rectangle
  addChild(clip_, 0);

  onSprite_ = on;
  offSprite_ = off;
  thumb_ = thumb;
  onSprite_->setAnchorPoint(Vec2(1, 0.5f));
  offSprite_->setAnchorPoint(Vec2(0, 0.5f));
  thumb_->setAnchorPoint(Vec2(0.5f, 0.5f));
  clip_->addChild(onSprite_);
  clip_->addChild(offSprite_);
  addChild(thumb_, 1);  // the thumb may stand out of the mask
  placeThumb(1.0f);
  return true;
}

// The thumb's centre runs from half its width inside the left edge to half
// its width inside the right edge.
float SwitchControl::travel() const {
  return std::max(0.0f, getContentSize().width - thumb_->getContentSize().width);
}

// The edge between the two pictures runs from the left end (off) to the
// right end (on) while the thumb's centre runs its travel, so it stays within
// the thumb's width, on the side the thumb is heading from.
void SwitchControl::placeThumb(float position) {
  position_ = std::clamp(position, 0.0f, 1.0f);
  const float x = thumb_->getContentSize().width / 2 + travel() * position_;
  const float y = getContentSize().height / 2;
  const float edge = getContentSize().width * position_;
  thumb_->setPosition(x, y);
  onSprite_->setPosition(edge, y);
  offSprite_->setPosition(edge, y);
}

bool SwitchControl::isAnimating() const { return isScheduled(kSlideKey); }

void SwitchControl::setOn(bool on, bool animated) {
  const bool changed = on != on_;
  on_ = on;
  if (animated) {
    slideTo(on ? 1.0f : 0.0f);
  } else {
    if (isScheduled(kSlideKey)) unschedule(kSlideKey);
    placeThumb(on ? 1.0f : 0.0f);
  }
  if (changed) sendActionsForControlEvents(EventType::ValueChanged);
}

void SwitchControl::slideTo(float target) {
  slideFrom_ = position_;
  slideTarget_ = target;
  slideTime_ = 0.0f;
  if (slideFrom_ == slideTarget_) {
    if (isScheduled(kSlideKey)) unschedule(kSlideKey);
    return;
  }
  // A full slide takes kSlideDuration; a part of one, its part. Kept in a
  // member: a slide that turns another one round keeps the scheduled callback.
  slideDuration_ = kSlideDuration * std::abs(slideTarget_ - slideFrom_);
  schedule(
      [this](float dt) {
        slideTime_ += dt;
        const float t = std::min(1.0f, slideTime_ / slideDuration_);
        placeThumb(slideFrom_ + (slideTarget_ - slideFrom_) * t);
        if (t >= 1.0f) unschedule(kSlideKey);
      },
      kSlideKey);
}

bool SwitchControl::onTouchBegan(Touch* touch, Event* event) {
  if (!Control::onTouchBegan(touch, event)) return false;
  dragged_ = false;
  touchStartX_ = convertToNodeSpace(touch->getLocation()).x;
  positionAtTouch_ = position_;
  return true;
}

void SwitchControl::onTouchMoved(Touch* touch, Event* event) {
  Control::onTouchMoved(touch, event);
  const float dx = convertToNodeSpace(touch->getLocation()).x - touchStartX_;
  if (!dragged_ && std::abs(dx) < kDragThreshold) return;
  if (!dragged_ && isScheduled(kSlideKey)) unschedule(kSlideKey);
  dragged_ = true;
  if (travel() > 0) placeThumb(positionAtTouch_ + dx / travel());
}

void SwitchControl::onTouchEnded(Touch* touch, Event* event) {
  Control::onTouchEnded(touch, event);
  if (dragged_) {
    setOn(position_ >= 0.5f, true);
  } else {
    setOn(!on_, true);
  }
  dragged_ = false;
}

void SwitchControl::onTouchCancelled(Touch* touch, Event* event) {
  Control::onTouchCancelled(touch, event);
  if (dragged_) slideTo(on_ ? 1.0f : 0.0f);
  dragged_ = false;
}

}  // namespace engine
