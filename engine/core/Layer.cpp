/*
 * Sizes a node to the window and switches its touch and accelerometer input on and off by creating
 * and dropping listener objects. The listener pointer itself serves as the enabled flag, and the
 * listeners forward to virtual callbacks that subclasses override.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

Layer* Layer::create() { return createAutoreleased<Layer>(); }

bool Layer::init() {
    if (!Node::init()) return false;
    // The position then places the origin, while scaling still works about the centre: an 800-wide
    // layer at x 0 with scale 2 spans -400 to 1200.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (enabled == isTouchEnabled()) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        // The dispatcher is told first, while touchListener_ still holds the listener it is given.
        dispatcher->removeTouchListener(touchListener_.get());
        touchListener_ = nullptr;
        return;
    }
    touchListener_ = TouchListener::create();
    // The stored flag is applied to each new listener, so setSwallowsTouches also works before
    // touches are enabled.
    touchListener_->setSwallowTouches(swallowsTouches_);
    // The captured pointer takes no reference, so the layer is not kept alive by its own listener.
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addTouchListener(touchListener_.get(), this);
}

void Layer::setSwallowsTouches(bool swallow) {
    swallowsTouches_ = swallow;
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

void Layer::setAccelerometerEnabled(bool enabled) {
    // Enabling twice would otherwise replace the pointer while the first listener was still
    // registered.
    if (enabled == isAccelerometerEnabled()) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        dispatcher->removeAccelerationListener(accelerationListener_.get());
        accelerationListener_ = nullptr;
        return;
    }
    accelerationListener_ =
        AccelerationListener::create([this](const Acceleration& a, Event* e) { onAcceleration(a, e); });
    dispatcher->addAccelerationListener(accelerationListener_.get(), this);
}

void Layer::onAcceleration(const Acceleration&, Event*) {}

}  // namespace engine
