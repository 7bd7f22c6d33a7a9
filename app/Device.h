#pragma once
// The simulated device around the engine: one finger, a tilt sensor read 60
// times a second, keys and text input. The window loop and the scripted runs
// both feed the engine through it, so a script sees what a reader would.

#include "engine/core/Types.h"

#include <string>

namespace ebrin::app {

class Device {
public:
    // Finger events, in frame points (origin bottom left).
    void touchDown(const engine::Vec2& point);
    void touchMove(const engine::Vec2& point);
    void touchUp(const engine::Vec2& point);
    void touchCancel();

    // The sideways tilt in g (−1 … 1); the reading goes out every frame.
    void setTilt(double x);
    // Left and right tilt keys held (the desktop's stand-in for a tilt sensor).
    void setTiltKeys(bool left, bool right);

    void typeText(const std::string& utf8);
    // Return, BackSpace, Escape, Left, Right; false for an unknown name.
    bool pressKey(const std::string& name);

    // One frame: the tilt reading, then the engine's frame. False when no frame ran.
    bool frame();

private:
    engine::Vec2 last_;
    bool touching_ = false;
    double tiltX_ = 0;
    double keyTilt_ = 0;
};

}  // namespace ebrin::app
