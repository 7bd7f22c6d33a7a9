/*
 * Registers input listeners on nodes and delivers touches, keys, mouse input and accelerometer
 * readings to them. Touch, key and mouse listeners are called front to back, by walking the tree
 * under root_ in draw order and reversing it; acceleration listeners are called in the order they
 * were added. A touch is offered to listeners when it begins, and those that claim it are kept in
 * active_ and receive its later phases. Callbacks may add or remove listeners, so deliveries loop
 * over retained copies and check isLive before each call.
 */
#include "engine/input/EventDispatcher.h"

#include <algorithm>
#include <type_traits>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

TouchListener* TouchListener::create() { return createAutoreleased<TouchListener>(); }

AccelerationListener* AccelerationListener::create(const std::function<void(const Acceleration&, Event*)>& callback) {
    return createAutoreleased<AccelerationListener>(callback);
}

KeyboardListener* KeyboardListener::create() { return createAutoreleased<KeyboardListener>(); }

MouseListener* MouseListener::create() { return createAutoreleased<MouseListener>(); }

EventDispatcher* EventDispatcher::create() { return createAutoreleased<EventDispatcher>(); }

EventDispatcher::~EventDispatcher() { removeAllListeners(); }

// Ties a listener to a node, and the add functions store the listener only when this returns true.
// A listener can be registered once at a time, since it has room for one node. The node also
// records this dispatcher, which is how collectInDrawOrder recognises nodes that may have
// listeners.
bool EventDispatcher::attach(EventListener* listener, Node* node) {
    if (!listener || !node) return false;
    if (listener->registered_) {
        logError("EventDispatcher: the listener is already registered");
        return false;
    }
    listener->registered_ = true;
    listener->node_ = node;
    node->eventDispatcher_ = this;
    return true;
}

void EventDispatcher::addTouchListener(TouchListener* listener, Node* node) {
    if (attach(listener, node)) touchListeners_[node].emplace_back(listener);
}

// Readings have no position on screen, so these listeners sit in one flat list and need no lookup
// by node.
void EventDispatcher::addAccelerationListener(AccelerationListener* listener, Node* node) {
    if (attach(listener, node)) accelerationListeners_.emplace_back(listener);
}

void EventDispatcher::addKeyboardListener(KeyboardListener* listener, Node* node) {
    if (attach(listener, node)) keyboardListeners_[node].emplace_back(listener);
}

void EventDispatcher::addMouseListener(MouseListener* listener, Node* node) {
    if (attach(listener, node)) mouseListeners_[node].emplace_back(listener);
}

template <class L>
void EventDispatcher::removeFrom(ListenersByNode<L>& listeners, L* listener) {
    if (!listener || !listener->registered_) return;
    auto it = listeners.find(listener->node_);
    // Cleared even if no list is found. A delivery under way may still hold this listener in its
    // copy, and isLive skips it there by this flag.
    listener->registered_ = false;
    if (it == listeners.end()) return;
    auto& list = it->second;
    // The temporary RefPtr also keeps the listener alive through the erase, even if the list held
    // the last reference.
    list.erase(std::remove(list.begin(), list.end(), RefPtr<L>(listener)), list.end());
    // Empty lists are dropped, so that listeners.empty() in frontFirst can skip the tree walk when
    // nobody listens.
    if (list.empty()) listeners.erase(it);
}

void EventDispatcher::removeTouchListener(TouchListener* listener) { removeFrom(touchListeners_, listener); }

void EventDispatcher::removeKeyboardListener(KeyboardListener* listener) { removeFrom(keyboardListeners_, listener); }

void EventDispatcher::removeMouseListener(MouseListener* listener) { removeFrom(mouseListeners_, listener); }

void EventDispatcher::removeAccelerationListener(AccelerationListener* listener) {
    if (!listener || !listener->registered_) return;
    listener->registered_ = false;
    auto& list = accelerationListeners_;
    list.erase(std::remove(list.begin(), list.end(), RefPtr<AccelerationListener>(listener)), list.end());
}

void EventDispatcher::removeListenersForNode(Node* node) {
    const auto drop = [node](auto& listeners) {
        auto it = listeners.find(node);
        if (it == listeners.end()) return;
        // Flags are cleared before the references go, because a listener may live on in a
        // delivery's copy or with its owner, who can then register it again.
        for (auto& listener : it->second) listener->registered_ = false;
        listeners.erase(it);
    };
    drop(touchListeners_);
    drop(keyboardListeners_);
    drop(mouseListeners_);
    auto& list = accelerationListeners_;
    for (auto& listener : list)
        if (listener->node_ == node) listener->registered_ = false;
    // The loop above marked this node's listeners, so sweeping out the unregistered ones removes
    // exactly those and keeps the order of the rest.
    list.erase(std::remove_if(list.begin(), list.end(), [](const RefPtr<AccelerationListener>& l) { return !l->registered_; }),
               list.end());
}

void EventDispatcher::removeAllListeners() {
    const auto drop = [](auto& listeners) {
        for (auto& entry : listeners)
            for (auto& listener : entry.second) listener->registered_ = false;
        listeners.clear();
    };
    drop(touchListeners_);
    drop(keyboardListeners_);
    drop(mouseListeners_);
    for (auto& listener : accelerationListeners_) listener->registered_ = false;
    accelerationListeners_.clear();
    // The current touch is dropped without a cancelled call, as the listeners that claimed it are
    // no longer registered.
    active_.reset();
}

// Turning touches off cancels the touch in progress at its last known location. Without that, its
// listeners would wait for an end that dispatchTouchEnded ignores while touches are off.
void EventDispatcher::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    if (!enabled && active_) {
        deliver(Phase::Cancelled, active_->touch->getId(), active_->touch->getLocation());
    }
    touchEnabled_ = enabled;
}

// Appends nodes back to front: children with negative z order, the node itself, then the other
// children. Children at -1, 0 and 2 give -1, node, 0, 2. The first loop stops at the first child
// that is not negative, so the children must already be sorted by z order.
void EventDispatcher::collectInDrawOrder(Node* node, std::vector<Node*>& out) const {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectInDrawOrder(children[i], out);
    if (node->eventDispatcher_.get() == this) out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawOrder(children[i], out);
}

template <class L>
std::vector<RefPtr<L>> EventDispatcher::frontFirst(const ListenersByNode<L>& listeners) const {
    std::vector<RefPtr<L>> ordered;
    // Without a root there is no draw order, so no listener is reached. The same holds for a
    // listener whose node is not under the root.
    if (!root_ || listeners.empty()) return ordered;
    std::vector<Node*> nodes;
    collectInDrawOrder(root_, nodes);
    // Reversed, the node drawn last comes first. Several listeners on one node keep the order in
    // which they were added.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto found = listeners.find(*it);
        if (found == listeners.end()) continue;
        ordered.insert(ordered.end(), found->second.begin(), found->second.end());
    }
    return ordered;
}

std::vector<TouchListener*> EventDispatcher::touchListenersInOrder() const {
    std::vector<TouchListener*> ordered;
    // The raw pointers outlive the temporary vector because touchListeners_ still holds a
    // reference to each; they are good until the listener is removed.
    for (const RefPtr<TouchListener>& listener : frontFirst(touchListeners_)) ordered.push_back(listener.get());
    return ordered;
}

// Asked again before each call rather than once per event, since an earlier callback may have
// disabled or removed the listener or taken its node off the stage.
bool EventDispatcher::isLive(const EventListener* listener) {
    return listener->registered_ && listener->enabled_ && listener->node_ && listener->node_->isRunning();
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location, PointerKind kind) {
    // One touch is followed at a time: a second finger that lands while active_ is set is ignored,
    // and so are its moves and its end, whose id does not match.
    if (!touchEnabled_ || active_) return;
    // Input may start what only draw steps advance (a glide after a flick).
    Director::markFrameDirty();
    // Set before any listener is called, so that a callback can cancel this very touch and a touch
    // begun from inside a callback is ignored.
    active_ = std::make_unique<ActiveTouch>();
    active_->touch = RefPtr<Touch>(new Touch(id, location, kind));
    active_->touch->release();  // the RefPtr holds the only reference
    // Keeps the touch alive if a callback ends it and resets active_, and serves below to tell
    // this touch from a later one.
    RefPtr<Touch> touch = active_->touch;

    Event event(Event::Type::Touch);
    for (const RefPtr<TouchListener>& listener : frontFirst(touchListeners_)) {
        if (!isLive(listener.get()) || !listener->onTouchBegan) continue;
        // Holds the node through the call, in case the callback removes it from its parent; the
        // event carries only a plain pointer to it.
        RefPtr<Node> keep(listener->node_);
        event.setCurrentTarget(listener->node_);
        // A copy: the callback may replace the listener's handlers.
        const auto began = listener->onTouchBegan;
        const bool claimed = began(touch.get(), &event);
        // The touch may have been cancelled from inside the callback.
        if (!active_ || active_->touch != touch) return;
        // A listener that declines hears nothing more of this touch, and the offer passes to the
        // one behind it.
        if (!claimed) continue;
        active_->claimed.push_back(listener);
        // Swallowing takes effect only after a claim. If the front listener claims without
        // swallowing, the next one is still asked and both can follow the touch.
        if (listener->isSwallowTouches()) break;
    }
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    if (touchEnabled_) deliver(Phase::Moved, id, location);
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    if (touchEnabled_) deliver(Phase::Ended, id, location);
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    if (touchEnabled_) deliver(Phase::Cancelled, id, location);
}

void EventDispatcher::deliver(Phase phase, int id, const Vec2& location) {
    // Ignores phases for a touch that is not the active one, including a second end for a touch
    // that has already finished.
    if (!active_ || active_->touch->getId() != id) return;
    Director::markFrameDirty();
    RefPtr<Touch> touch = active_->touch;
    touch->moveTo(location);
    // Copied because active_ may be reset on the next line or by a handler, which would destroy
    // the list during the loop.
    const std::vector<RefPtr<TouchListener>> claimed = active_->claimed;
    if (phase != Phase::Moved) active_.reset();  // a handler may begin the next touch
    Event event(Event::Type::Touch);
    for (const RefPtr<TouchListener>& listener : claimed) {
        // A claim does not guarantee an end: a listener disabled or removed since then gets no
        // further call.
        if (!isLive(listener.get())) continue;
        // Picked as a copy by value, so a handler that replaces the listener's handlers does not
        // destroy the function it is running in.
        const auto handler = phase == Phase::Moved   ? listener->onTouchMoved
                              : phase == Phase::Ended ? listener->onTouchEnded
                                                      : listener->onTouchCancelled;
        if (!handler) continue;
        RefPtr<Node> keep(listener->node_);
        event.setCurrentTarget(listener->node_);
        handler(touch.get(), &event);
    }
}

void EventDispatcher::dispatchAcceleration(const Acceleration& acceleration) {
    // Listeners may come and go while a reading is delivered: it goes to the
    // ones there were when it arrived. A reading sent from inside a handler
    // takes a copy of its own.
    std::vector<RefPtr<AccelerationListener>> nested;
    // The outermost reading reuses the member vector and so avoids an allocation per reading once
    // it has grown. A nested one must not, because assigning to it would break the loop that is
    // still walking it.
    std::vector<RefPtr<AccelerationListener>>& snapshot = deliveringAcceleration_ ? nested : accelerationSnapshot_;
    snapshot.assign(accelerationListeners_.begin(), accelerationListeners_.end());
    struct Delivering {
        bool& flag;
        std::vector<RefPtr<AccelerationListener>>& snapshot;
        // Read before the flag is raised below: true for the outermost reading, false for a nested
        // one, which therefore leaves the flag set for the delivery around it.
        const bool outer = !flag;
        // As a destructor this runs on every way out, also when a handler throws, so the flag
        // cannot stay raised and the snapshot does not keep removed listeners alive.
        ~Delivering() {
            snapshot.clear();  // keeps its capacity for the next reading
            if (outer) flag = false;
        }
    } delivering{deliveringAcceleration_, snapshot};
    deliveringAcceleration_ = true;
    Event event(Event::Type::Acceleration);
    for (const RefPtr<AccelerationListener>& listener : snapshot) {
        if (!isLive(listener.get()) || !listener->onAcceleration) continue;
        RefPtr<Node> keep(listener->node_);
        event.setCurrentTarget(listener->node_);
        listener->onAcceleration(acceleration, &event);
    }
}

// Shared by keys and mouse: `handler` is a pointer to member that selects which callback of L to
// call. Handlers that return bool can consume the event, and the first true ends the walk.
// Handlers of another return type reach every live listener, and the result is then false.
template <class L, class R, class V>
bool EventDispatcher::offerFrontFirst(const ListenersByNode<L>& listeners, std::function<R(const V&, Event*)> L::*handler,
                                      const V& value, Event::Type type) const {
    Event event(type);
    for (const RefPtr<L>& listener : frontFirst(listeners)) {
        if (!isLive(listener.get()) || !(listener.get()->*handler)) continue;
        RefPtr<Node> keep(listener->node_);
        event.setCurrentTarget(listener->node_);
        // A copy: the callback may replace the listener's handlers.
        const auto call = listener.get()->*handler;
        // Decided at compile time, since a call that returns void could not stand in the condition
        // of an if.
        if constexpr (std::is_same_v<R, bool>) {
            if (call(value, &event)) return true;
        } else {
            call(value, &event);
        }
    }
    return false;
}

bool EventDispatcher::dispatchKeyPressed(const KeyEvent& key) {
    Director::markFrameDirty();
    // True means that a handler consumed the key, so listeners further back were not asked.
    return offerFrontFirst(keyboardListeners_, &KeyboardListener::onKeyPressed, key, Event::Type::Keyboard);
}

void EventDispatcher::dispatchKeyReleased(const KeyEvent& key) {
    // The result is dropped, so the caller does not learn whether a handler reacted to the
    // release.
    offerFrontFirst(keyboardListeners_, &KeyboardListener::onKeyReleased, key, Event::Type::Keyboard);
}

void EventDispatcher::dispatchMouseMoved(const Vec2& location) {
    offerFrontFirst(mouseListeners_, &MouseListener::onMouseMoved, location, Event::Type::Mouse);
}

bool EventDispatcher::dispatchMouseScrolled(const MouseScroll& scroll) {
    Director::markFrameDirty();
    // Works like a key press: a scroll goes to the front listener first and stops at the one that
    // returns true. The location of the pointer is not compared with any node here, so a handler
    // must check that for itself.
    return offerFrontFirst(mouseListeners_, &MouseListener::onMouseScrolled, scroll, Event::Type::Mouse);
}

}  // namespace engine
