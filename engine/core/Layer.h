#pragma once

#include "engine/core/Node.h"
#include "engine/input/Acceleration.h"
#include "engine/input/Event.h"
#include "engine/input/Listeners.h"
#include "engine/input/Touch.h"

namespace engine {

// A node that fills the window (content size = window size, anchor at the
// centre), is placed by its origin, and can take touches and accelerometer
// readings through virtual callbacks.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

    // Touches one at a time, delivered to the onTouch… callbacks below.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return bool(touchListener_); }
    // A swallowing layer hides the touches it claims from what lies behind it.
    virtual void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    // Returns whether the layer claims the touch; the default claims nothing.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);

    virtual void setAccelerometerEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return bool(accelerationListener_); }
    virtual void onAcceleration(const Acceleration& acceleration, Event* event);

    const char* getKind() const override { return "Layer"; }

private:
    RefPtr<TouchListener> touchListener_;
    RefPtr<AccelerationListener> accelerationListener_;
    bool swallowsTouches_ = false;
};

}  // namespace engine
