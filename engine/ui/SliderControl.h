#pragma once

#include <string>

#include "engine/render/Sprite.h"
#include "engine/ui/Control.h"

namespace engine {

// A horizontal slider: a track picture, the progress picture shown from the
// left up to the value, and a thumb centred at the value. Touching or
// dragging anywhere on it sets the value under the finger. Every change of
// the value (by touch or by setValue) sends ValueChanged.
//
// Its content size is the track's width by the taller of track and thumb.
class SliderControl : public Control {
 public:
  static SliderControl* create(const std::string& trackFile, const std::string& progressFile,
                               const std::string& thumbFile);
  static SliderControl* create(Sprite* track, Sprite* progress, Sprite* thumb);
  bool init(Sprite* track, Sprite* progress, Sprite* thumb);

  // The range; the value is brought inside it.
  void setMinimumValue(float value);
  void setMaximumValue(float value);
  float getMinimumValue() const { return minimum_; }
  float getMaximumValue() const { return maximum_; }
  void setValue(float value);
  float getValue() const { return value_; }

  Sprite* getTrackSprite() const { return track_; }
  Sprite* getProgressSprite() const { return progress_; }
  Sprite* getThumbSprite() const { return thumb_; }

  const char* getKind() const override { return "SliderControl"; }

 protected:
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;

 private:
  float valueAt(const Touch* touch) const;
  void layout();

  Sprite* track_ = nullptr;  // children
  Sprite* progress_ = nullptr;
  Sprite* thumb_ = nullptr;
  Rect progressTexels_;
  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace engine
