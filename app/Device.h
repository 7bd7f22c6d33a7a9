#pragma once
// The simulated device around the engine: one finger, a mouse pointer and
// wheel, a tilt sensor read 60 times a second, a keyboard and text input.
// The window loop and the scripted runs both feed the engine through it, so
// a script sees what a reader would. Main thread.

#include "engine/core/Types.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Touch.h"

#include <functional>
#include <set>
#include <string>

namespace ebrin::app {

class Device {
public:
    // Finger (or mouse button) events, in frame points (origin bottom left).
    void touchDown(const engine::Vec2& point, engine::PointerKind kind = engine::PointerKind::Finger);
    void touchMove(const engine::Vec2& point);
    void touchUp(const engine::Vec2& point);
    void touchCancel();

    // The mouse pointer moving with no button held, and a turn of its wheel
    // (notches, positive away from the reader) where the pointer last was.
    void mouseMove(const engine::Vec2& point);
    void wheel(float dy, const engine::KeyModifiers& modifiers = {});

    // The sideways tilt in g (−1 … 1); the reading goes out every frame.
    void setTilt(double x);

    void typeText(const std::string& utf8);

    // A key goes down or up. While an edit box has the focus the keys are
    // the box's (Return, Backspace and Escape edit; the rest arrive as
    // text), and none reaches the scene. Otherwise the window's own keys
    // come first (see setWindowKeys), then the tilt keys (Left, Right, A, D)
    // lean the device, and every key goes to the scene's listeners. The
    // modifiers of the modifier keys held are added to the event's.
    void keyDown(const engine::KeyEvent& key);
    void keyUp(const engine::KeyEvent& key);
    // Down and up at once, with a frame between. NAME as keyCodeFromName
    // takes it, after any of "Ctrl+", "Shift+", "Alt+"; false for an unknown name.
    bool pressKey(const std::string& name);
    // Parses such a name; false when it is not one.
    static bool parseKey(const std::string& name, engine::KeyEvent* key);

    // The window's keys (full screen), asked before anything else gets a
    // key; true when it used it.
    void setWindowKeys(std::function<bool(const engine::KeyEvent&)> handler) { windowKeys_ = std::move(handler); }

    // One frame: the tilt reading, then the engine's frame. False when no frame ran.
    bool frame();

private:
    // `given` with the modifiers of the modifier keys held added.
    engine::KeyModifiers withHeldModifiers(engine::KeyModifiers given) const;
    // The lean of the tilt keys held (the desktop's stand-in for a tilt sensor).
    void updateTiltKeys();

    engine::Vec2 last_;
    engine::Vec2 pointer_;
    bool touching_ = false;
    double tiltX_ = 0;
    double keyTilt_ = 0;
    std::set<engine::KeyCode> held_;
    std::function<bool(const engine::KeyEvent&)> windowKeys_;
};

}  // namespace ebrin::app
