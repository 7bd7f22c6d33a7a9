#pragma once

#include "engine/input/Touch.h"

namespace ebrin {

// How far a finger may travel before a touch stops being a tap, in points.
inline constexpr float kTapTravelLimit = 20.f;

// Adds the movement of the touch since its previous event to `moved`;
// returns whether the touch can still become a tap.
inline bool addTravel(float& moved, const engine::Touch* touch) {
  moved += touch->getDelta().length();
  return moved <= kTapTravelLimit;
}

}  // namespace ebrin
