#pragma once

#include "extension/ModalLayer.h"
#include "view/Dismissable.h"

namespace ebrin {

// A modal layer that a touch outside its panel dismisses, and so does
// Escape. While touch handling is on it claims and swallows every touch,
// inside the panel or not, so nothing below the alert receives one. Main
// thread only; owned by the parent it is shown on.
class AlertLayer : public ModalLayer, public Dismissable {
 public:
  static AlertLayer* create();

  using ModalLayer::dismiss;
  // As a touch outside the panel, whether or not touches dismiss it.
  bool dismiss() override;
  bool isClosing() const override { return isDismissing(); }

  // Stores the flag; touch handling (one touch at a time, swallowing) is on
  // when `allow` is true and off when it is false.
  void allowDismissOnTouchOuterFrame(bool allow);
  bool isDismissOnTouchOuterFrame() const { return dismissOnTouchOuterFrame; }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  const char* getKind() const override { return "AlertLayer"; }

 protected:
  // Touches on, swallowed, without dismissing: for notices that only their
  // buttons close.
  void blockTouches();

  bool dismissOnTouchOuterFrame = false;
};

}  // namespace ebrin
