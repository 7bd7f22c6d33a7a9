#pragma once

#include <string>

#include "engine/render/ClippingNode.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Control.h"

namespace engine {

// An on/off switch: the thumb rests at the right end when on and at the left
// end when off, and inside the shape of the mask picture the "on" picture
// lies left of an edge, the "off" picture right of it. At rest the edge lies
// at the far end, so one picture fills the whole switch, the thumb over it:
// each picture is the switch as it looks in its state, in the mask's own
// coordinates (its label beside where the thumb rests). While the thumb
// moves, the edge runs with it, always under the thumb, so the other state's
// colour never shows beside a resting thumb. A tap toggles; a drag moves the
// thumb, and on release the switch takes the side the thumb is nearer. Every
// change of the state sends ValueChanged.
//
// Its content size is the mask's size.
class SwitchControl : public Control {
 public:
  static SwitchControl* create(const std::string& maskFile, const std::string& onFile,
                               const std::string& offFile, const std::string& thumbFile);
  static SwitchControl* create(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb);
  bool init(Sprite* mask, Sprite* on, Sprite* off, Sprite* thumb);

  // With animation the thumb slides over kSlideDuration; the state (isOn) changes at once.
  void setOn(bool on, bool animated = false);
  bool isOn() const { return on_; }
  // Where the thumb is: 0 at the "off" end, 1 at the "on" end.
  float getThumbPosition() const { return position_; }
  bool isAnimating() const;

  Sprite* getThumbSprite() const { return thumb_; }
  const char* getKind() const override { return "SwitchControl"; }

  static constexpr float kSlideDuration = 0.2f;

 protected:
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

 private:
  void placeThumb(float position);
  void slideTo(float target);
  float travel() const;

  ClippingNode* clip_ = nullptr;  // children
  Sprite* onSprite_ = nullptr;
  Sprite* offSprite_ = nullptr;
  Sprite* thumb_ = nullptr;
  bool on_ = true;
  float position_ = 1.0f;
  bool dragged_ = false;
  float touchStartX_ = 0.0f;
  float positionAtTouch_ = 0.0f;
  float slideFrom_ = 0.0f;
  float slideTarget_ = 0.0f;
  float slideTime_ = 0.0f;
  float slideDuration_ = 0.0f;
};

}  // namespace engine
