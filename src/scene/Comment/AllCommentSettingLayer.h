#pragma once

#include "engine/core/Layer.h"

namespace engine {
class Sprite;
}

// The footer of the comment list screen (main thread only): a switch
// between comments in every language (knob on the right) and comments in
// the reader's language only (knob on the left), read from
// "kUniversalCommentKey". A touch on the middle band of the footer flips it:
// the knob slides over 0.2 seconds, and the list screen (its parent) is told
// at once. Touches while the knob slides change nothing; touches above the
// footer are left to the list. The list screen owns the footer (its child).
class AllCommentSettingLayer : public engine::Layer {
 public:
  static AllCommentSettingLayer* create();
  bool init() override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  // The knob has come to rest: touches flip the switch again.
  void endAnimation();

  bool isUniversal() const { return universal_; }
  bool isReady() const { return ready_; }
  engine::Sprite* getFooterPicture() const { return footer_; }
  engine::Sprite* getKnob() const { return knob_; }
  // Where the knob rests for a state.
  engine::Vec2 knobPosition(bool universal) const;

  static constexpr float kKnobSeconds = 0.2f;

  const char* getKind() const override { return "AllCommentSettingLayer"; }

 private:
  bool ready_ = true;
  bool universal_ = true;
  float scale_ = 1;
  engine::Sprite* footer_ = nullptr;  // children
  engine::Sprite* knob_ = nullptr;
};
