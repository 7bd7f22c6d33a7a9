#pragma once

namespace ebrin {

// A stage child that tells the tilt-parallax layer how far it slides. Children
// without it slide by their z-order.
class ParallaxAmountInterface {
 public:
  virtual ~ParallaxAmountInterface() = default;
  virtual void setParallaxAmountImpl(float amount) = 0;
  virtual float getParallaxAmountImpl() = 0;
};

}  // namespace ebrin
