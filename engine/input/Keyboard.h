#pragma once
// Keys, key presses and mouse-wheel turns as listeners receive them. The
// shell translates the platform's events into these (SDL's key codes do not
// leak into the engine), and automation presses keys by name. Plain
// values; any thread.

#include <string>

#include "engine/core/Types.h"

namespace engine {

enum class KeyCode {
    Unknown,
    Space,
    Return,
    KeypadEnter,
    Escape,
    Backspace,
    Tab,
    PageUp,
    PageDown,
    Left,
    Right,
    Up,
    Down,
    F11,
    A,
    D,
    H,
    LeftCtrl,
    RightCtrl,
    LeftShift,
    RightShift,
    LeftAlt,
    RightAlt,
};

// The modifier keys held at the moment of the event.
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct KeyEvent {
    KeyCode code = KeyCode::Unknown;
    KeyModifiers modifiers;
    // Sent again by the keyboard's own repeat while the key stays down.
    bool repeat = false;
};

// A turn of the mouse wheel: `dy` in notches, positive away from the reader
// ("up"), at the pointer's place in frame points.
struct MouseScroll {
    float dy = 0;
    Vec2 location;
    KeyModifiers modifiers;
};

// The names automation uses ("Space", "PageDown", "F11", "LeftCtrl", …);
// KeyCode::Unknown for a name that is not one of them.
KeyCode keyCodeFromName(const std::string& name);
const char* keyName(KeyCode code);

bool isCtrlKey(KeyCode code);
bool isShiftKey(KeyCode code);
bool isAltKey(KeyCode code);

}  // namespace engine
