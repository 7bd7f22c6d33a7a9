#pragma once
// What a frame drawn by the headless renderer shows at one point, for the
// tests that look at a screen as its reader does.

#include <SDL.h>

#include "engine/core/Types.h"
#include "support/Contrast.h"

namespace ebrin::testing {

// The colour at `at`, in points from the frame's bottom left.
inline Rgb pixelAt(const SDL_Surface& frame, engine::Vec2 at) {
  const auto* row = static_cast<const Uint8*>(frame.pixels) + (frame.h - 1 - static_cast<int>(at.y)) * frame.pitch;
  Uint8 r, g, b;
  SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[static_cast<int>(at.x)], frame.format, &r, &g, &b);
  return Rgb{r, g, b};
}

}  // namespace ebrin::testing
