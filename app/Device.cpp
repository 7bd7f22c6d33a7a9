/*
 * Turns simulated finger, mouse, tilt and keyboard input into engine events. The touch methods
 * share one flag, so moves and ends go out only for a touch that has begun, and pointer_ follows
 * both finger and mouse to give a wheel turn its place. The set of held keys supplies extra
 * modifiers and the lean of the tilt keys. frame() sends the tilt reading before it lets the
 * engine tick.
 */
#include "app/Device.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/input/Acceleration.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/TextInput.h"

#include <algorithm>
#include <cmath>

namespace ebrin::app {

using engine::Director;
using engine::KeyCode;

namespace {
// How far the tilt keys lean the simulated device.
constexpr double kKeyTilt = 0.5;

engine::EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

bool isTiltKey(KeyCode code) {
    return code == KeyCode::Left || code == KeyCode::Right || code == KeyCode::A || code == KeyCode::D;
}
}  // namespace

void Device::touchDown(const engine::Vec2& point, engine::PointerKind kind) {
    // A press during a touch cancels the earlier one first, so two begans never follow each other
    // without an end or a cancel between them.
    if (touching_) touchCancel();
    touching_ = true;
    last_ = point;
    pointer_ = point;
    dispatcher()->dispatchTouchBegan(0, point, kind);
}

void Device::touchMove(const engine::Vec2& point) {
    if (!touching_) return;
    last_ = point;
    pointer_ = point;
    dispatcher()->dispatchTouchMoved(0, point);
}

void Device::touchUp(const engine::Vec2& point) {
    if (!touching_) return;
    touching_ = false;
    pointer_ = point;
    dispatcher()->dispatchTouchEnded(0, point);
}

void Device::touchCancel() {
    if (!touching_) return;
    touching_ = false;
    // A cancel brings no point of its own, so it reports where the finger last went down or moved.
    dispatcher()->dispatchTouchCancelled(0, last_);
}

void Device::mouseMove(const engine::Vec2& point) {
    pointer_ = point;
    // During a touch only pointer_ is updated here; the drag itself goes out through touchMove.
    if (!touching_) dispatcher()->dispatchMouseMoved(point);
}

void Device::wheel(float dy, const engine::KeyModifiers& modifiers) {
    if (dy == 0) return;
    dispatcher()->dispatchMouseScrolled(engine::MouseScroll{dy, pointer_, withHeldModifiers(modifiers)});
}

void Device::setTilt(double x) { tiltX_ = std::clamp(x, -1.0, 1.0); }

void Device::updateTiltKeys() {
    const auto held = [this](KeyCode a, KeyCode b) { return held_.count(a) > 0 || held_.count(b) > 0; };
    // Right alone gives 0.5, Left alone -0.5 and both together 0; Right with D is still 0.5.
    keyTilt_ = (held(KeyCode::Right, KeyCode::D) ? kKeyTilt : 0) - (held(KeyCode::Left, KeyCode::A) ? kKeyTilt : 0);
}

void Device::typeText(const std::string& utf8) {
    engine::TextInput::getInstance()->typeText(utf8);
}

engine::KeyModifiers Device::withHeldModifiers(engine::KeyModifiers m) const {
    for (KeyCode code : held_) {
        // Held keys only add modifiers: a flag already set in the event stays set.
        m.ctrl |= engine::isCtrlKey(code);
        m.shift |= engine::isShiftKey(code);
        m.alt |= engine::isAltKey(code);
    }
    return m;
}

void Device::keyDown(const engine::KeyEvent& given) {
    auto* input = engine::TextInput::getInstance();
    if (input->getReceiver() != nullptr) {
        // The focused field's: nothing reaches the scene behind it.
        if (given.code == KeyCode::Return || given.code == KeyCode::KeypadEnter) input->pressReturn();
        if (given.code == KeyCode::Backspace) input->pressBackspace();
        if (given.code == KeyCode::Escape) input->pressEscape();
        // Leaving before held_ is touched means that a key typed into a field neither leans the
        // device nor adds a modifier later.
        return;
    }
    engine::KeyEvent key = given;
    // The modifiers are taken before the key joins held_, so the first press of Ctrl does not get
    // the ctrl flag from itself.
    key.modifiers = withHeldModifiers(given.modifiers);
    held_.insert(key.code);
    if (windowKeys_ && windowKeys_(key)) return;
    if (isTiltKey(key.code)) updateTiltKeys();
    dispatcher()->dispatchKeyPressed(key);
}

void Device::keyUp(const engine::KeyEvent& key) {
    // A release always gets through, so that nothing stays held behind a field that took the focus.
    held_.erase(key.code);
    if (isTiltKey(key.code)) updateTiltKeys();
    dispatcher()->dispatchKeyReleased(key);
}

bool Device::parseKey(const std::string& name, engine::KeyEvent* key) {
    engine::KeyEvent parsed;
    std::string rest = name;
    for (;;) {
        const auto plus = rest.find('+');
        // A plus at the very end belongs to the key name: "Ctrl++" sets ctrl, then leaves "+" for
        // keyCodeFromName.
        if (plus == std::string::npos || plus + 1 == rest.size()) break;
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "Ctrl") {
            parsed.modifiers.ctrl = true;
        } else if (modifier == "Shift") {
            parsed.modifiers.shift = true;
        } else if (modifier == "Alt") {
            parsed.modifiers.alt = true;
        } else {
            return false;
        }
        rest = rest.substr(plus + 1);
    }
    parsed.code = engine::keyCodeFromName(rest);
    if (parsed.code == KeyCode::Unknown) return false;
    // The output is written only on success, and a null key just tests the name.
    if (key) *key = parsed;
    return true;
}

bool Device::pressKey(const std::string& name) {
    engine::KeyEvent key;
    if (!parseKey(name, &key)) return false;
    keyDown(key);
    // The frame runs while the key is still in held_, so a tilt key leans the device for one
    // reading.
    frame();
    keyUp(key);
    return true;
}

bool Device::frame() {
    Director* director = Director::getInstance();
    if (director->isAnimating()) {
        // A device lying flat reads (0, 0, -1); tilting sideways moves g into x.
        const double x = std::clamp(tiltX_ + keyTilt_, -1.0, 1.0);
        engine::Acceleration reading;
        reading.x = x;
        // The vector keeps length 1: x = 0.5 gives z of about -0.866. The max guards the root
        // against a tiny negative from rounding.
        reading.z = -std::sqrt(std::max(0.0, 1.0 - x * x));
        reading.timestamp = director->getTotalTime();
        dispatcher()->dispatchAcceleration(reading);
    }
    return director->tick();
}

}  // namespace ebrin::app
