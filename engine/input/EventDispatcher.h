#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/input/Listeners.h"

namespace engine {

class Node;

// Delivers touches, keys, the mouse and accelerometer readings to the
// listeners of nodes. Main thread only.
//
// Touch: one touch at a time; a second touch that begins while one is down is
// ignored. On began, the listeners are asked front first, in the order the
// running scene is drawn (a node drawn later is in front; several listeners
// of one node in the order they were added). Listeners of nodes that are not
// running, and disabled listeners, are skipped; visibility is the listener's
// own business. A listener that claims gets the moves and the end; a
// swallowing listener that claims stops the asking. Adding or removing
// listeners while a touch is delivered is safe: a removed listener is not
// called again, an added one first hears the next touch.
//
// Acceleration: every enabled listener of a running node, in the order the
// listeners were added.
//
// Keys and the mouse wheel: front first, as touches are, until a listener
// says it used the event; releases and pointer moves go to every listener.
// Adding or removing listeners during a delivery is safe, as for touches.
class EventDispatcher : public Ref {
public:
    static EventDispatcher* create();
    bool init() { return true; }
    ~EventDispatcher() override;

    void addTouchListener(TouchListener* listener, Node* node);
    void addAccelerationListener(AccelerationListener* listener, Node* node);
    void addKeyboardListener(KeyboardListener* listener, Node* node);
    void addMouseListener(MouseListener* listener, Node* node);
    void removeTouchListener(TouchListener* listener);
    void removeAccelerationListener(AccelerationListener* listener);
    void removeKeyboardListener(KeyboardListener* listener);
    void removeMouseListener(MouseListener* listener);
    void removeListenersForNode(Node* node);
    void removeAllListeners();

    // The tree whose drawing order decides who hears a touch first.
    void setRoot(Node* root) { root_ = root; }

    // While disabled (during a scene transition) touches are ignored;
    // disabling cancels the touch that is down.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }

    void dispatchTouchBegan(int id, const Vec2& location, PointerKind kind = PointerKind::Finger);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    bool hasActiveTouch() const { return bool(active_); }

    void dispatchAcceleration(const Acceleration& acceleration);

    // Whether a listener used the key.
    bool dispatchKeyPressed(const KeyEvent& key);
    void dispatchKeyReleased(const KeyEvent& key);
    void dispatchMouseMoved(const Vec2& location);
    // Whether a listener used the turn.
    bool dispatchMouseScrolled(const MouseScroll& scroll);

    // The touch listeners in the order a touch would ask them (front first).
    std::vector<TouchListener*> touchListenersInOrder() const;

private:
    template <class L>
    using ListenersByNode = std::unordered_map<const Node*, std::vector<RefPtr<L>>>;

    enum class Phase { Moved, Ended, Cancelled };
    struct ActiveTouch {
        RefPtr<Touch> touch;
        std::vector<RefPtr<TouchListener>> claimed;
    };

    bool attach(EventListener* listener, Node* node);
    void collectInDrawOrder(Node* node, std::vector<Node*>& out) const;
    template <class L>
    std::vector<RefPtr<L>> frontFirst(const ListenersByNode<L>& listeners) const;
    template <class L>
    void removeFrom(ListenersByNode<L>& listeners, L* listener);
    // Offers `value` to the live listeners that have the handler, front first;
    // a handler that answers bool ends the offer by answering true. Whether one did.
    template <class L, class R, class V>
    bool offerFrontFirst(const ListenersByNode<L>& listeners, std::function<R(const V&, Event*)> L::*handler,
                         const V& value, Event::Type type) const;
    void deliver(Phase phase, int id, const Vec2& location);
    static bool isLive(const EventListener* listener);

    Node* root_ = nullptr;
    bool touchEnabled_ = true;
    ListenersByNode<TouchListener> touchListeners_;
    ListenersByNode<KeyboardListener> keyboardListeners_;
    ListenersByNode<MouseListener> mouseListeners_;
    std::vector<RefPtr<AccelerationListener>> accelerationListeners_;
    // The listeners of the reading being delivered, kept between readings so
    // that the steady stream of readings allocates nothing.
    std::vector<RefPtr<AccelerationListener>> accelerationSnapshot_;
    bool deliveringAcceleration_ = false;
    std::unique_ptr<ActiveTouch> active_;
};

}  // namespace engine
