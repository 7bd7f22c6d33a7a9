/*
 * Turns sideways accelerometer readings into horizontal shifts of the layer's direct children.
 * init enables the sensor and sets the limits; after that, onAcceleration averages the readings
 * and moves the children by the change in that average, so a steady tilt soon moves nothing.
 */
#include "scene/NovelScene/ParallaxLayer.h"

#include "io/ConfigCenter.h"
#include "scene/NovelScene/ParallaxAmountInterface.h"

namespace ebrin {

ParallaxLayer* ParallaxLayer::create() { return engine::createAutoreleased<ParallaxLayer>(); }

bool ParallaxLayer::init() {
  if (!engine::Layer::init()) return false;
  setAccelerometerEnabled(true);
  // Gives a factor of 10 / (9 + 1) = 1 and a midpoint of 4: when the average rises by 1, a child
  // at 9 moves by 5 * 2.5 = 12.5 and one at -1 by -12.5.
  setSlideAmount(10, 9, -1);
  // A plain parallax layer (the title background) follows the reader's choice
  // from the start; the stage layer reads the same setting again and observes it.
  parallaxEnabled = ConfigCenter::getInstance()->isParallaxEnabled();
  return true;
}

void ParallaxLayer::setSlideAmount(float amount, float first, float second) {
  limitFirst = first;
  limitSecond = second;
  slideFactor = amount / (first - second);
}

float ParallaxLayer::amountOf(engine::Node* child) const {
  if (auto* amount = dynamic_cast<ParallaxAmountInterface*>(child)) {
    return amount->getParallaxAmountImpl();
  }
  return static_cast<float>(child->getLocalZOrder());
}

void ParallaxLayer::onAcceleration(const engine::Acceleration& acceleration, engine::Event*) {
  if (!parallaxEnabled) return;
  const float ax = static_cast<float>(acceleration.x);
  // Filling the ring with the first reading makes the first delta 0; averaging against zeros would
  // make the children jump.
  if (xCount == 0) {
    xSamples.fill(ax);
    xIndex = 0;
    averageX = ax;
  }
  xSamples[xIndex] = ax;
  ++xCount;
  xIndex = (xIndex + 1) % kSamples;

  float sum = 0;
  for (float sample : xSamples) sum += sample;
  const float newAverage = sum / static_cast<float>(kSamples);
  const float delta = newAverage - averageX;
  averageX = newAverage;

  if (getChildrenCount() == 0) return;
  const float mid = (limitFirst + limitSecond) * 0.5f;
  for (engine::Node* child : getChildren()) {
    float a = amountOf(child);
    // The sign of a limit decides its side: 9 caps amounts from above, -1 from below, and a limit
    // of 0 clamps nothing.
    if ((limitFirst < 0 && a < limitFirst) || (limitFirst > 0 && a > limitFirst)) a = limitFirst;
    if ((limitSecond > 0 && a > limitSecond) || (limitSecond < 0 && a < limitSecond)) a = limitSecond;
    const float shift = delta * ((a - mid) * slideFactor);
    const double x = static_cast<double>(child->getPositionX()) + static_cast<double>(shift) * 2.5;
    child->setPositionX(static_cast<float>(x));
  }
}

}  // namespace ebrin
