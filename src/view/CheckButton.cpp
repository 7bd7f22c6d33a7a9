/*
 * Draws a toggle by stacking five pictures as tagged children and switching which of them are
 * visible. During a touch, tracking says whether the finger still counts and moved gathers its
 * travel, while checked changes only in setChecked. The look may run ahead of checked while the
 * finger is down, so each way out of a tracked touch either sets the state or restores the look
 * that belongs to it.
 */
#include "view/CheckButton.h"

#include <algorithm>

#include "engine/render/Sprite.h"
#include "view/HitTest.h"
#include "view/NeverEmpty.h"
#include "view/TouchTravel.h"

namespace ebrin {

CheckButton* CheckButton::create(const std::string& onBackground, const std::string& offBackground,
                                 const std::string& onMark, const std::string& offMark, const std::string& label,
                                 float markOffset) {
  return engine::createAutoreleased<CheckButton>(onBackground, offBackground, onMark, offMark, label, markOffset);
}

bool CheckButton::init(const std::string& onBackground, const std::string& offBackground,
                       const std::string& onMark, const std::string& offMark, const std::string& label,
                       float offset) {
  if (!engine::Layer::init()) {
    return false;
  }
  engine::Sprite* onBg = engine::Sprite::create(onBackground);
  engine::Sprite* offBg = engine::Sprite::create(offBackground);
  engine::Sprite* onMk = engine::Sprite::create(onMark);
  engine::Sprite* offMk = engine::Sprite::create(offMark);
  engine::Sprite* text = engine::Sprite::create(label);
  if (onBg == nullptr || offBg == nullptr || onMk == nullptr || offMk == nullptr || text == nullptr) {
    return false;
  }
  markOffset = offset;
  // setChecked and onTouchEnded call the handlers without testing them, so both need something
  // callable from the start.
  removeOnCheckChangedHandler();
  removeOnTapHandler();

  registerChild(Tag::OnBackground, onBg, 0);
  registerChild(Tag::OffBackground, offBg, 0);
  registerChild(Tag::OnMark, onMk, 1);
  registerChild(Tag::OffMark, offMk, 1);
  registerChild(Tag::Label, text, 2);

  const engine::Size on = onBg->getContentSize();
  const engine::Size off = offBg->getContentSize();
  const engine::Size mark = offMk->getContentSize();
  const engine::Size labelSize = text->getContentSize();
  // Fits the larger background as well as the mark and label side by side: backgrounds 200 wide, a
  // mark of 40 and a label of 180 give max(200, 200, 220) = 220.
  const engine::Size size(std::max({on.width, off.width, mark.width + labelSize.width}),
                          std::max({on.height, off.height, mark.height, labelSize.height}));
  setContentSize(size);

  // Both backgrounds share this corner, worked out from the on background: 200 wide in a box of
  // 220, it starts at x = 10.
  const engine::Vec2 background((size.width - on.width) / 2, (size.height - on.height) / 2);
  onBg->setPosition(background);
  offBg->setPosition(background);
  const engine::Vec2 markAt(markOffset, (size.height - onMk->getContentSize().height) / 2);
  onMk->setPosition(markAt);
  offMk->setPosition(markAt);
  text->setPosition(
      engine::Vec2(markOffset + onMk->getContentSize().width, (size.height - labelSize.height) / 2));

  setAnchorPoint(engine::Vec2(0, 0));
  setSwallowsTouches(false);
  setTouchEnabled(true);
  // Both looks have just been added, so one must be hidden; the unchecked one stays, to agree with
  // checked, which starts false.
  release();
  return true;
}

// The zero anchor makes the positions set in init lower-left corners, and the tag is what
// getPicture finds the node by.
void CheckButton::registerChild(Tag tag, engine::Node* node, int zOrder) {
  node->setAnchorPoint(engine::Vec2(0, 0));
  addChild(node, zOrder, static_cast<int>(tag));
}

void CheckButton::showLook(bool checkedLook) {
  getPicture(Tag::OnBackground)->setVisible(checkedLook);
  getPicture(Tag::OnMark)->setVisible(checkedLook);
  getPicture(Tag::OffBackground)->setVisible(!checkedLook);
  getPicture(Tag::OffMark)->setVisible(!checkedLook);
  getPicture(Tag::Label)->setVisible(true);
}

void CheckButton::press() { showLook(true); }

void CheckButton::release() { showLook(false); }

void CheckButton::setChecked(bool value) {
  showLook(value);
  // Stored before the handler runs, so that isChecked already gives the new value inside it.
  checked = value;
  // A copy, because the handler may replace or remove itself while it is running.
  const CheckChangedHandler handler = onCheckChangedHandler;
  handler(value);
  onCheckChanged(value);
}

void CheckButton::setOnCheckChangedHandler(CheckChangedHandler handler) {
  onCheckChangedHandler = neverEmpty(std::move(handler));
}

void CheckButton::removeOnCheckChangedHandler() { onCheckChangedHandler = neverEmpty(CheckChangedHandler()); }

void CheckButton::setOnTapHandler(TapHandler handler) { onTapHandler = neverEmpty(std::move(handler)); }

void CheckButton::removeOnTapHandler() { onTapHandler = neverEmpty(TapHandler()); }

bool CheckButton::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (!isVisibleOnStage() || !isHit(this, touch)) {
    return false;
  }
  moved = 0;
  tracking = true;
  showLook(!checked);
  return true;
}

void CheckButton::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (!tracking) {
    return;
  }
  // Once the travel is refused, tracking stays off until the next touch begins: sliding back onto
  // the button neither previews nor toggles.
  if (!addTravel(moved, touch)) {
    showCurrentLook();
    tracking = false;
    return;
  }
  showLook(isHit(this, touch) ? !checked : checked);
}

void CheckButton::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (!tracking) {
    return;
  }
  tracking = false;
  if (!isHit(this, touch)) {
    showCurrentLook();
    return;
  }
  // The order of a tap: the new state, its look and the check handler come first, then onTap, and
  // the tap handler last, so that it finds the toggle already switched.
  setChecked(!checked);
  onTap();
  engine::Node* onMark = getPicture(Tag::OnMark);
  // Chosen by what is visible after those calls: a tap that checks the button normally hands over
  // the on mark.
  engine::Node* mark = onMark->isVisible() ? onMark : getPicture(Tag::OffMark);
  const TapHandler handler = onTapHandler;
  handler(touch, mark);
}

void CheckButton::onTouchCancelled(engine::Touch*, engine::Event*) {
  // As a finger that travelled too far: the state's own look, no tap.
  tracking = false;
  showCurrentLook();
}

}  // namespace ebrin
