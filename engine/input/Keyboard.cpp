/*
 * Translates between key codes and their text names by scanning one table in both directions, and
 * tells whether a code is either the left or the right key of a modifier pair.
 */
#include "engine/input/Keyboard.h"

namespace engine {

namespace {

// A KeyCode without a row here has no name in either direction, so a new key needs a row as well
// as its enumerator.
const struct {
    KeyCode code;
    const char* name;
} kNames[] = {
    {KeyCode::Space, "Space"},         {KeyCode::Return, "Return"},       {KeyCode::KeypadEnter, "KeypadEnter"},
    {KeyCode::Escape, "Escape"},       {KeyCode::Backspace, "BackSpace"}, {KeyCode::Tab, "Tab"},
    {KeyCode::PageUp, "PageUp"},       {KeyCode::PageDown, "PageDown"},   {KeyCode::Left, "Left"},
    {KeyCode::Right, "Right"},         {KeyCode::Up, "Up"},               {KeyCode::Down, "Down"},
    {KeyCode::F11, "F11"},             {KeyCode::A, "A"},                 {KeyCode::D, "D"},
    {KeyCode::H, "H"},                 {KeyCode::LeftCtrl, "LeftCtrl"},   {KeyCode::RightCtrl, "RightCtrl"},
    {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightShift, "RightShift"}, {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::RightAlt, "RightAlt"},
};

}  // namespace

// The match is exact, case included: "BackSpace" gives KeyCode::Backspace, while "Backspace" falls
// through to KeyCode::Unknown.
KeyCode keyCodeFromName(const std::string& name) {
    for (const auto& entry : kNames)
        if (name == entry.name) return entry.code;
    return KeyCode::Unknown;
}

const char* keyName(KeyCode code) {
    for (const auto& entry : kNames)
        if (entry.code == code) return entry.name;
    // KeyCode::Unknown has no row but still survives the round trip, as both functions end on it.
    return "Unknown";
}

bool isCtrlKey(KeyCode code) { return code == KeyCode::LeftCtrl || code == KeyCode::RightCtrl; }
bool isShiftKey(KeyCode code) { return code == KeyCode::LeftShift || code == KeyCode::RightShift; }
bool isAltKey(KeyCode code) { return code == KeyCode::LeftAlt || code == KeyCode::RightAlt; }

}  // namespace engine
