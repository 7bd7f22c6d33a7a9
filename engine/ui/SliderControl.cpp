/*
 * Keeps a value within a range and shows it through the thumb's position and the visible part of
 * the progress picture. Touches are turned into values by valueAt, and both touches and range
 * changes go through setValue, which clamps, calls layout and sends ValueChanged if the value
 * differs. layout derives the picture from the value, range and content size, so it can be
 * repeated freely.
 */
#include "engine/ui/SliderControl.h"

#include <algorithm>

namespace engine {

SliderControl* SliderControl::create(const std::string& trackFile, const std::string& progressFile,
                                     const std::string& thumbFile) {
  Sprite* track = Sprite::create(trackFile);
  Sprite* progress = Sprite::create(progressFile);
  Sprite* thumb = Sprite::create(thumbFile);
  if (track == nullptr || progress == nullptr || thumb == nullptr) return nullptr;
  return create(track, progress, thumb);
}

SliderControl* SliderControl::create(Sprite* track, Sprite* progress, Sprite* thumb) {
  return createAutoreleased<SliderControl>(track, progress, thumb);
}

bool SliderControl::init(Sprite* track, Sprite* progress, Sprite* thumb) {
  if (track == nullptr || progress == nullptr || thumb == nullptr || !Control::init()) return false;
  track_ = track;
  progress_ = progress;
  thumb_ = thumb;
  // The uncut rectangle is kept because layout shortens the sprite's own one; cutting from that
  // again would shrink it further with each call.
  progressTexels_ = progress_->getTextureRect();

  const Size trackSize = track_->getContentSize();
  setContentSize(Size(trackSize.width, std::max(trackSize.height, thumb_->getContentSize().height)));
  const float middle = getContentSize().height / 2;
  track_->setAnchorPoint(Vec2(0, 0.5f));
  track_->setPosition(0, middle);
  progress_->setAnchorPoint(Vec2(0, 0.5f));
  progress_->setPosition(0, middle);
  thumb_->setAnchorPoint(Vec2(0.5f, 0.5f));
  addChild(track_, 0);
  addChild(progress_, 1);
  addChild(thumb_, 2);
  layout();
  return true;
}

void SliderControl::setMinimumValue(float value) {
  minimum_ = value;
  // The other bound gives way so that minimum <= maximum holds, as std::clamp in setValue
  // requires. Raising the minimum of a 0 to 1 range to 5 makes it 5 to 5 and the value 5.
  maximum_ = std::max(maximum_, minimum_);
  setValue(value_);
}

void SliderControl::setMaximumValue(float value) {
  maximum_ = value;
  minimum_ = std::min(minimum_, maximum_);
  setValue(value_);
}

void SliderControl::setValue(float value) {
  value = std::clamp(value, minimum_, maximum_);
  if (value == value_) {
    // Even an unchanged value may sit elsewhere after a range change: 1 is at the right end of 0
    // to 1 but in the middle of 0 to 2.
    layout();
    return;
  }
  value_ = value;
  layout();
  sendActionsForControlEvents(EventType::ValueChanged);
}

void SliderControl::layout() {
  const float width = getContentSize().width;
  // An empty range would divide by zero; the thumb then stays at the left end.
  const float fraction = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0.0f;
  thumb_->setPosition(width * fraction, getContentSize().height / 2);
  // The progress picture is cut, not squeezed: its left part up to the thumb.
  Rect shown = progressTexels_;
  shown.size.width = progressTexels_.size.width * fraction;
  progress_->setTextureRect(shown);
  progress_->setVisible(shown.size.width > 0);
}

float SliderControl::valueAt(const Touch* touch) const {
  const float width = getContentSize().width;
  if (width <= 0) return minimum_;
  // A finger beyond either end gives that end's value; on a 200 point slider from 0 to 10, x = 50
  // gives 2.5.
  const float x = std::clamp(convertToNodeSpace(touch->getLocation()).x, 0.0f, width);
  return minimum_ + (maximum_ - minimum_) * (x / width);
}

bool SliderControl::onTouchBegan(Touch* touch, Event* event) {
  if (!Control::onTouchBegan(touch, event)) return false;
  setValue(valueAt(touch));
  return true;
}

void SliderControl::onTouchMoved(Touch* touch, Event* event) {
  Control::onTouchMoved(touch, event);
  setValue(valueAt(touch));
}

void SliderControl::onTouchEnded(Touch* touch, Event* event) {
  // The value is final before the base class handles the release.
  setValue(valueAt(touch));
  Control::onTouchEnded(touch, event);
}

}  // namespace engine
