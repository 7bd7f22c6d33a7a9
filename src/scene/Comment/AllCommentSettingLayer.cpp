/*
 * Shows a two-state switch at the bottom of the screen and turns a touch on its middle band into a
 * change of comment filter. Picture and knob are placed once in `init`; a touch then flips the
 * state held here, starts the knob's slide and tells the parent list. `ready_` ties touch and
 * slide together: it goes off with a flip and comes back on through the slide's last action.
 */
#include "scene/Comment/AllCommentSettingLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/AllCommentLayer.h"

AllCommentSettingLayer* AllCommentSettingLayer::create() {
  return engine::createAutoreleased<AllCommentSettingLayer>();
}

bool AllCommentSettingLayer::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  ready_ = true;
  universal_ = ebrin::ConfigCenter::getInstance()->isUniversalCommentEnabled();
  scale_ = visible.height / 640;
  ebrin::Babel* babel = ebrin::Babel::getInstance();
  footer_ = engine::Sprite::create(babel->find("ui/comment_footer.webp"));
  knob_ = engine::Sprite::create(babel->find("common_ui/settings_control.webp"));
  if (footer_ == nullptr || knob_ == nullptr) {
    return false;
  }
  footer_->setAnchorPoint(engine::Vec2(0.5f, 0));
  footer_->setScale(scale_);
  footer_->setPosition(engine::Vec2(visible.width / 2, 0));
  addChild(footer_, 0);
  knob_->setScale(scale_);
  knob_->setPosition(knobPosition(universal_));
  addChild(knob_, 1);
  setTouchEnabled(true);
  setSwallowsTouches(true);
  return true;
}

// The knob rests a tenth of the scaled picture's width to either side of the screen's middle: with
// screen and picture both 960 wide at scale 1, x is 576 when on and 384 when off. Reads `footer_`
// and `scale_`, so both must be set first.
engine::Vec2 AllCommentSettingLayer::knobPosition(bool universal) const {
  const double visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
  const engine::Size& footer = footer_->getContentSize();
  const double side = 0.1 * footer.width * scale_;
  const double x = visibleWidth / 2 + (universal ? side : -side);
  const double y = 0.37 * footer.height * scale_;
  return engine::Vec2(static_cast<float>(x), static_cast<float>(y));
}

bool AllCommentSettingLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  const engine::Vec2 at = touch->getLocation();
  const engine::Size& footer = footer_->getContentSize();
  const float height = footer.height * scale_;
  if (at.y > footer_->getPositionY() + height) {
    return false;
  }
  if (!ready_) {
    return true;
  }
  // The band is a part of the picture: where the picture is wider than the
  // screen (4:3), it starts left of the screen's edge.
  const float width = footer.width * scale_;
  const float left = footer_->getPositionX() - width / 2;
  if (at.x > left + 0.3f * width && at.x < left + 0.7f * width && at.y < height) {
    universal_ = !universal_;
    knob_->runAction(engine::Sequence::create({engine::MoveTo::create(kKnobSeconds, knobPosition(universal_)),
                                               engine::CallFunc::create([this] { endAnimation(); })}));
    // Under a parent of another type the knob still slides, but nobody is told.
    if (auto* list = dynamic_cast<AllCommentLayer*>(getParent())) {
      list->onChangeUniversal();
    }
    ready_ = false;
  }
  return true;
}

void AllCommentSettingLayer::endAnimation() { ready_ = true; }
