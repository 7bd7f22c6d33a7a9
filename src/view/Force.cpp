/*
 * Each force works only on the speed of the Intertia it is given.
 */
#include "view/Force.h"

#include <cmath>

#include "engine/core/Director.h"

namespace ebrin {

Force::~Force() = default;

void Friction::apply(Intertia& inertia) { inertia.addSpeedDecrease(-(inertia.getSpeed() * coefficient)); }

void Latch::apply(Intertia& inertia) {
  if (std::fabs(inertia.getSpeed()) < threshold) inertia.setSpeed(0);
}

Kaidan::Kaidan(float position, float step)
    : position(position), step(step), deceleration(engine::Director::getInstance()->getWinSize().width / 200.f) {}

void Kaidan::apply(Intertia& inertia) {
  const float v = inertia.getSpeed();
  if (!(step > 0)) return;  // no rest positions to stop at
  // Multiples of step passed this frame, negative when gliding back: from 190 at speed 20 with
  // step 100, 2 - 1 = 1.
  const auto crossed = static_cast<int>(std::floor((position + v) / step) - std::floor(position / step));
  if (crossed == 0) return;
  // A zero speed crosses nothing and has returned above, so the division is defined.
  inertia.addSpeedDecrease(-(v / std::fabs(v)) * deceleration);
  Latch(2 * deceleration + 1).apply(inertia);
}

}  // namespace ebrin
