/*
 * Translates SDL's keyboard events into the engine's own, so code behind it can work without SDL's
 * key values. The key is looked up in a fixed table, while the modifiers come from the state SDL
 * stored with the event. Whether the key went down or up is not carried over, so the caller has to
 * tell the two apart.
 */
#include "app/SdlKeys.h"

namespace ebrin::app {

using engine::KeyCode;

// Each KMOD mask covers the left and the right key, so either one sets the flag.
engine::KeyModifiers modifiersFromSdl(Uint16 mod) {
    engine::KeyModifiers m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    return m;
}

engine::KeyEvent keyEventFromSdl(const SDL_KeyboardEvent& event) {
    static const struct {
        SDL_Keycode sdl;
        KeyCode code;
    } kKeys[] = {
        {SDLK_SPACE, KeyCode::Space},         {SDLK_RETURN, KeyCode::Return},     {SDLK_KP_ENTER, KeyCode::KeypadEnter},
        {SDLK_ESCAPE, KeyCode::Escape},       {SDLK_AC_BACK, KeyCode::Escape},    {SDLK_BACKSPACE, KeyCode::Backspace},
        {SDLK_TAB, KeyCode::Tab},             {SDLK_PAGEUP, KeyCode::PageUp},     {SDLK_PAGEDOWN, KeyCode::PageDown},
        {SDLK_LEFT, KeyCode::Left},           {SDLK_RIGHT, KeyCode::Right},       {SDLK_UP, KeyCode::Up},
        {SDLK_DOWN, KeyCode::Down},           {SDLK_F11, KeyCode::F11},           {SDLK_a, KeyCode::A},
        {SDLK_d, KeyCode::D},                 {SDLK_h, KeyCode::H},               {SDLK_LCTRL, KeyCode::LeftCtrl},
        {SDLK_RCTRL, KeyCode::RightCtrl},     {SDLK_LSHIFT, KeyCode::LeftShift},  {SDLK_RSHIFT, KeyCode::RightShift},
        {SDLK_LALT, KeyCode::LeftAlt},        {SDLK_RALT, KeyCode::RightAlt},
    };
    engine::KeyEvent key;
    // A key that is not in the table keeps the code a new KeyEvent starts with; its modifiers and
    // repeat flag are still filled in.
    for (const auto& entry : kKeys) {
        if (entry.sdl == event.keysym.sym) {
            key.code = entry.code;
            break;
        }
    }
    key.modifiers = modifiersFromSdl(event.keysym.mod);
    key.repeat = event.repeat != 0;
    return key;
}

}  // namespace ebrin::app
