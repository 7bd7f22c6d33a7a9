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

namespace {
// How far the tilt keys lean the simulated device.
constexpr double kKeyTilt = 0.5;

engine::EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
}  // namespace

void Device::touchDown(const engine::Vec2& point) {
    if (touching_) touchCancel();
    touching_ = true;
    last_ = point;
    dispatcher()->dispatchTouchBegan(0, point);
}

void Device::touchMove(const engine::Vec2& point) {
    if (!touching_) return;
    last_ = point;
    dispatcher()->dispatchTouchMoved(0, point);
}

void Device::touchUp(const engine::Vec2& point) {
    if (!touching_) return;
    touching_ = false;
    dispatcher()->dispatchTouchEnded(0, point);
}

void Device::touchCancel() {
    if (!touching_) return;
    touching_ = false;
    dispatcher()->dispatchTouchCancelled(0, last_);
}

void Device::setTilt(double x) { tiltX_ = std::clamp(x, -1.0, 1.0); }

void Device::setTiltKeys(bool left, bool right) { keyTilt_ = (right ? kKeyTilt : 0) - (left ? kKeyTilt : 0); }

void Device::typeText(const std::string& utf8) {
    engine::TextInput::getInstance()->typeText(utf8);
}

bool Device::pressKey(const std::string& name) {
    if (name == "Left" || name == "Right") {
        // A tap of a tilt key: one reading leaning that way.
        setTiltKeys(name == "Left", name == "Right");
        frame();
        setTiltKeys(false, false);
        return true;
    }
    auto* input = engine::TextInput::getInstance();
    if (name == "Return") return input->pressReturn(), true;
    if (name == "BackSpace") return input->pressBackspace(), true;
    if (name == "Escape") return input->pressEscape(), true;
    return false;
}

bool Device::frame() {
    Director* director = Director::getInstance();
    if (director->isAnimating()) {
        // A device lying flat reads (0, 0, -1); tilting sideways moves g into x.
        const double x = std::clamp(tiltX_ + keyTilt_, -1.0, 1.0);
        engine::Acceleration reading;
        reading.x = x;
        reading.z = -std::sqrt(std::max(0.0, 1.0 - x * x));
        reading.timestamp = director->getTotalTime();
        dispatcher()->dispatchAcceleration(reading);
    }
    return director->tick();
}

}  // namespace ebrin::app
