#pragma once
// SDL's keyboard events in the engine's terms (engine/input/Keyboard.h):
// conversions of values, for the window loop on the main thread.

#include "engine/input/Keyboard.h"

#include <SDL_events.h>

namespace ebrin::app {

// The key and the modifiers held; KeyCode::Unknown for a key the reader has
// no use for. The platform's Back key (Android) counts as Escape.
engine::KeyEvent keyEventFromSdl(const SDL_KeyboardEvent& event);

// The modifiers SDL reports as held now.
engine::KeyModifiers modifiersFromSdl(Uint16 mod);

}  // namespace ebrin::app
