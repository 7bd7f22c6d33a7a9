/*
 * Tests a glide's speed for rest and brakes it without reversing it.
 */
#include "view/Intertia.h"

#include <cmath>

namespace ebrin {

bool Intertia::isResting() const { return std::fabs(speed) < kRest; }

void Intertia::addSpeedDecrease(float delta) {
  if (isResting()) return;
  const float next = speed + delta;
  // Speed 3 with delta -5 gives -2; the product -6 is negative, so the speed becomes 0.
  speed = next * speed < 0 ? 0.f : next;
}

}  // namespace ebrin
