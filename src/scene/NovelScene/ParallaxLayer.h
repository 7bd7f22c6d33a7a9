#pragma once

#include <array>

#include "engine/core/Layer.h"

namespace ebrin {

// Gives flat pictures depth when the device tilts sideways: the sideways
// acceleration is smoothed over the last five readings, and at each reading
// every direct child slides horizontally by the change of the smoothed value,
// scaled by how far its parallax amount lies from the middle of the limits.
// Near children (amounts above the middle) follow the tilt, far ones go
// against it. The shifts accumulate on the children's positions.
class ParallaxLayer : public engine::Layer {
 public:
  static ParallaxLayer* create();
  bool init() override;

  // slideFactor = amount / (first - second); amounts are clamped to the limits.
  void setSlideAmount(float amount, float first, float second);

  void setParallaxEnabled(bool enabled) { parallaxEnabled = enabled; }
  bool isParallaxEnabled() const { return parallaxEnabled; }

  void onAcceleration(const engine::Acceleration& acceleration, engine::Event* event) override;

  float getLimitFirst() const { return limitFirst; }
  float getLimitSecond() const { return limitSecond; }
  float getSlideFactor() const { return slideFactor; }

  const char* getKind() const override { return "ParallaxLayer"; }

 protected:
  // While false, readings are ignored and the smoothing ring keeps its samples.
  bool parallaxEnabled = true;

 private:
  static constexpr unsigned kSamples = 5;

  float amountOf(engine::Node* child) const;

  float limitFirst = 0;
  float limitSecond = 0;
  float slideFactor = 0;
  float averageX = 0;
  std::array<float, kSamples> xSamples{};
  unsigned xIndex = 0;
  unsigned xCount = 0;
};

}  // namespace ebrin
