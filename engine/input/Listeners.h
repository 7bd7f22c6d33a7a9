#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/input/Acceleration.h"
#include "engine/input/Event.h"
#include "engine/input/Keyboard.h"
#include "engine/input/Touch.h"

namespace engine {

class Node;

// What every listener has: the node it belongs to and a switch. A disabled
// listener is skipped as if it were not there.
class EventListener : public Ref {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }
    bool isRegistered() const { return registered_; }

protected:
    EventListener() = default;

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool registered_ = false;
    Node* node_ = nullptr;
};

// Touch handling for one node, one touch at a time. `onTouchBegan` returns
// whether the listener claims the touch; only claiming listeners get its
// moves, end or cancellation. A swallowing listener that claims a touch hides
// it from the listeners behind it.
class TouchListener : public EventListener {
public:
    static TouchListener* create();
    bool init() { return true; }

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

private:
    bool swallow_ = false;
};

// Accelerometer readings for one node.
class AccelerationListener : public EventListener {
public:
    static AccelerationListener* create(const std::function<void(const Acceleration&, Event*)>& callback);
    bool init(const std::function<void(const Acceleration&, Event*)>& callback) {
        onAcceleration = callback;
        return true;
    }

    std::function<void(const Acceleration&, Event*)> onAcceleration;
};

// Key presses for one node. `onKeyPressed` returns whether the key was used:
// a used key is not offered to the listeners behind. Every listener hears
// every release, so a state that a press began ends wherever it began.
class KeyboardListener : public EventListener {
public:
    static KeyboardListener* create();
    bool init() { return true; }

    std::function<bool(const KeyEvent&, Event*)> onKeyPressed;
    std::function<void(const KeyEvent&, Event*)> onKeyReleased;
};

// The mouse without a button held (a pointer has no such state on a touch
// screen): every listener hears where it moves, for hover effects; a wheel
// turn goes front first until a listener returns that it used it.
class MouseListener : public EventListener {
public:
    static MouseListener* create();
    bool init() { return true; }

    std::function<void(const Vec2&, Event*)> onMouseMoved;
    std::function<bool(const MouseScroll&, Event*)> onMouseScrolled;
};

}  // namespace engine
