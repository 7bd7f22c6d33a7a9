/*
 * Keeps a tree of reference-counted nodes with their draw order, geometry, inherited opacity and
 * colour, running state and drawing. A parent holds one reference to each child, and the child's
 * parent_ is a plain back link. Geometry and z-order setters only mark things stale; the sort and
 * the matrix are worked out when children or transforms are next asked for. Entering and leaving
 * the stage spreads from parent to child, pausing or resuming each node's actions and scheduled
 * callbacks. Callbacks may change the tree under a walk, so walks use a retained snapshot or an
 * index loop.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

namespace {

// Equal z-orders keep the order of addition; a global counter gives every
// addition a later place.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

}  // namespace

Node* Node::create() { return createAutoreleased<Node>(); }

// Both come from the Director, so it must be able to supply them before the first node is made.
Node::Node()
    : scheduler_(Director::getInstance()->getScheduler()),
      actionManager_(Director::getInstance()->getActionManager()) {}

Node::~Node() {
    // A child may outlive its parent when someone else retains it, so its back link is cleared
    // before the release. No exit callbacks run here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    actionManager_->removeAllActionsFromTarget(this);
    scheduler_->unscheduleAllForTarget(this);
    if (eventDispatcher_) eventDispatcher_->removeListenersForNode(this);
}

bool Node::init() { return true; }

// --- Children -----------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0, child ? child->tag_ : kInvalidTag); }

// A null child is passed on, so that the full overload reports it in one place.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child == nullptr) {
        logError("Node::addChild: no child given");
        return;
    }
    if (child == this) {
        logError("Node::addChild: %s cannot be its own child", describe().c_str());
        return;
    }
    // A node has at most one parent, so it must be removed before it can be added elsewhere;
    // adding it twice to the same parent is refused here too.
    if (child->parent_ != nullptr) {
        logError("Node::addChild: %s already has a parent", child->describe().c_str());
        return;
    }
    // This is the tree's own reference; detachChild or the destructor gives it back.
    child->retain();
    child->tag_ = tag;
    insertChild(child, localZOrder);
    child->parent_ = this;
    // The inherited values are settled before onEnter, so that the callback sees the opacity and
    // colour the child will be drawn with.
    child->updateDisplayedOpacity(cascadeOpacity_ ? displayedOpacity_ : 255);
    child->updateDisplayedColor(cascadeColor_ ? displayedColor_ : Color3B::white());
    if (running_) {
        child->onEnter();
        // The child may have removed itself in onEnter; and while this node's
        // own entrance is still in transition, the child waits for its end.
        if (child->parent_ == this && running_ && transitionFinished_) child->onEnterTransitionDidFinish();
    }
    markDirty();
}

// With children at z 0 and 5, adding one at z 3 sets the flag, while another at z 5 is simply
// appended in its right place.
void Node::insertChild(Node* child, int z) {
    child->localZOrder_ = z;
    child->orderOfArrival_ = nextOrderOfArrival();
    // The newest child sorts last among equal z-orders, so only a smaller z than
    // the last child's needs a sort.
    if (!children_.empty() && z < children_.back()->localZOrder_) reorderDirty_ = true;
    children_.push_back(child);
}

void Node::removeChild(Node* child, bool cleanup) {
    // A node that is not a direct child is ignored without a message.
    if (child == nullptr || child->parent_ != this) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) detachChild(static_cast<std::size_t>(it - children_.begin()), cleanup);
}

void Node::detachChild(std::size_t index, bool cleanup) {
    Node* child = children_[index];
    // Keep the child alive through its exit callbacks even if they release it.
    RefPtr<Node> keep(child);
    // The exit callbacks run while parent_ is still set, so a child can reach its parent from
    // them.
    if (running_ && child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, the actions and schedules that onExit paused stay registered, and the next
    // onEnter resumes them when the child is added again.
    if (cleanup) child->cleanup();
    // The callbacks may have reordered or removed children: find it again
    // (usually it is still where it was).
    auto it = index < children_.size() && children_[index] == child
                  ? children_.begin() + static_cast<std::ptrdiff_t>(index)
                  : std::find(children_.begin(), children_.end(), child);
    // A callback has already removed the child, and that nested call released the tree's
    // reference; a second release here would be one too many.
    if (it == children_.end()) return;
    child->parent_ = nullptr;
    children_.erase(it);
    child->release();
    markDirty();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanup);
    } else {
        logDebug("Node::removeChildByTag: no child with tag %d", tag);
    }
}

// With cleanup false the children keep their actions and schedules, as in removeChild.
void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Detach one at a time from the back: exit callbacks may remove others.
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Going through getChildren makes the search follow draw order: among equal tags the lowest z
    // wins, then the earliest added. Only direct children are searched.
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

// This is the live list, not a copy: adding or removing a child while iterating over it
// invalidates the iteration.
const std::vector<Node*>& Node::getChildren() const {
    sortAllChildren();
    return children_;
}

void Node::sortAllChildren() const {
    // Never under a walk of these children (a draw that relayouts them asks
    // for them again): the walk would skip or repeat some. The sort waits.
    if (!reorderDirty_ || walking_ > 0) return;
    // Children given as (z, arrival) of (1, 7), (0, 9), (1, 3) end up as (0, 9), (1, 3), (1, 7).
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    // The order of arrival is kept: a node moved to a z that others share takes its place among
    // them by when it was added, not by when it was moved.
    localZOrder_ = z;
    if (parent_) {
        parent_->reorderDirty_ = true;
        markDirty();
    }
}

// --- Geometry -------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    // Here and in the setters below, setting the value already held returns early, so it does not
    // cost a redraw.
    if (position == position_) return;
    position_ = position;
    setTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint_) return;
    anchorPoint_ = anchor;
    setTransformDirty();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (ignore == ignoreAnchorPointForPosition_) return;
    ignoreAnchorPointForPosition_ = ignore;
    setTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    setTransformDirty();
}

void Node::setScale(float scale) {
    // Both axes have to match: with scales 2 and 1, setScale(2) must still change the second.
    if (scale == scaleX_ && scale == scaleY_) return;
    scaleX_ = scaleY_ = scale;
    setTransformDirty();
}

void Node::setScaleX(float scale) {
    if (scale == scaleX_) return;
    scaleX_ = scale;
    setTransformDirty();
}

void Node::setScaleY(float scale) {
    if (scale == scaleY_) return;
    scaleY_ = scale;
    setTransformDirty();
}

void Node::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    markDirty();
}

// Only this node's own matrix goes stale. World matrices are built from the parents' when needed,
// so the descendants need no flag.
void Node::setTransformDirty() {
    transformDirty_ = true;
    markDirty();
}

void Node::markDirty() const {
    // A node off the stage does not show, so its changes ask for no frame; onEnter asks for one
    // when it arrives.
    if (running_) Director::markFrameDirty();
}

// --- Opacity and colour -----------------------------------------------------------

void Node::setOpacity(uint8_t opacity) {
    // The node's own value is kept apart from the displayed one, so it comes back in full when the
    // parent's opacity rises again.
    realOpacity_ = opacity;
    updateDisplayedOpacity(parent_ && parent_->cascadeOpacity_ ? parent_->displayedOpacity_ : 255);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // 255 is the neutral factor. 128 under a parent at 128 gives 16384 / 255 = 64, rounded down;
    // the product is computed as an int, so it does not overflow the byte.
    const auto displayed = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255);
    if (displayed != displayedOpacity_) {
        displayedOpacity_ = displayed;
        markDirty();
    }
    if (cascadeOpacity_)
        for (Node* child : children_) child->updateDisplayedOpacity(displayedOpacity_);
}

void Node::setColor(const Color3B& color) {
    realColor_ = color;
    updateDisplayedColor(parent_ && parent_->cascadeColor_ ? parent_->displayedColor_ : Color3B::white());
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled as opacity is: 200 under a parent channel of 128 gives 25600 / 255 =
    // 100. White leaves the colour unchanged.
    const Color3B displayed(static_cast<uint8_t>(realColor_.r * parentColor.r / 255),
                            static_cast<uint8_t>(realColor_.g * parentColor.g / 255),
                            static_cast<uint8_t>(realColor_.b * parentColor.b / 255));
    if (displayed != displayedColor_) {
        displayedColor_ = displayed;
        markDirty();
    }
    if (cascadeColor_)
        for (Node* child : children_) child->updateDisplayedColor(displayedColor_);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (enabled == cascadeOpacity_) return;
    cascadeOpacity_ = enabled;
    // Passing 255 when cascading is turned off takes the parent's share back out and returns the
    // children to their own opacity.
    for (Node* child : children_) child->updateDisplayedOpacity(enabled ? displayedOpacity_ : 255);
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (enabled == cascadeColor_) return;
    cascadeColor_ = enabled;
    for (Node* child : children_) child->updateDisplayedColor(enabled ? displayedColor_ : Color3B::white());
}

// --- Transforms ---------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // position, then (for origin-placed nodes) back to the anchor, then
        // scale about the anchor.
        const Vec2 anchor = getAnchorPointInPoints();
        float x = position_.x;
        float y = position_.y;
        if (ignoreAnchorPointForPosition_) {
            x += anchor.x;
            y += anchor.y;
        }
        // With the anchor at (50, 20) points, scale 2 and position (100, 100), the offset is (0,
        // 60), so the anchor lands at 2 * 50 + 0 = 100 and 2 * 20 + 60 = 100, exactly on the
        // position. For origin-placed nodes the anchor was added first, so it lands at (150, 120)
        // instead.
        transform_ = {scaleX_, 0, 0, scaleY_, x - scaleX_ * anchor.x, y - scaleY_ * anchor.y};
        transformDirty_ = false;
    }
    return transform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // The node's own matrix applies first, then each ancestor's up to the root, the same order as
    // in visit. The product is not stored, so each call walks the whole chain.
    for (const Node* p = parent_; p != nullptr; p = p->parent_) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

// In the parent's coordinates, and from this node's content size alone; children that stick out
// are not counted.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().apply(Rect(Vec2(), contentSize_));
}

// --- Running state ----------------------------------------------------------------------

bool Node::isVisibleOnStage() const {
    // One hidden ancestor is enough to hide the node, as visit skips the whole subtree below it.
    for (const Node* node = this; node != nullptr; node = node->parent_)
        if (!node->visible_) return false;
    return running_;
}

template <class Fn>
void Node::forEachChildSafely(Fn fn) {
    if (children_.empty()) return;
    sortAllChildren();
    // The snapshot retains each child, so a callback may remove siblings without leaving dangling
    // pointers; the parent_ test then skips those that have left. Children added meanwhile are not
    // in it: addChild brings them into the running state itself.
    std::vector<RefPtr<Node>> snapshot(children_.begin(), children_.end());
    for (const RefPtr<Node>& child : snapshot)
        if (child->parent_ == this) fn(child.get());
}

void Node::onEnter() {
    // Cleared before the children enter, so that addChild holds back the end-of-transition call
    // for a child added during the entrance.
    transitionFinished_ = false;
    running_ = true;
    resume();
    forEachChildSafely([this](Node* child) {
        // An earlier callback may have taken this node off the stage, or the child may already be
        // running; the tests avoid entering it wrongly or twice.
        if (running_ && !child->running_) child->onEnter();
    });
    markDirty();
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk, so that a child added by one of these callbacks gets its own call from
    // addChild.
    transitionFinished_ = true;
    forEachChildSafely([this](Node* child) {
        if (running_ && child->running_) child->onEnterTransitionDidFinish();
    });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely([](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // Must come before running_ is cleared, because markDirty does nothing for a node that is not
    // running.
    markDirty();
    pause();
    // Cleared before the children exit, so that a child added from their callbacks is not entered
    // into a node that is leaving.
    running_ = false;
    transitionFinished_ = false;
    forEachChildSafely([](Node* child) {
        if (child->running_) child->onExit();
    });
}

// Reaches the whole subtree whether or not it is running, so that nothing remains to be resumed if
// the nodes are added again.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely([](Node* child) { child->cleanup(); });
}

// --- Actions ----------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (action == nullptr) {
        logError("Node::runAction: no action given");
        return nullptr;
    }
    // An action started off the stage is added paused and waits for the resume in onEnter.
    actionManager_->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() { actionManager_->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { actionManager_->removeAction(action); }
void Node::stopActionByTag(int tag) { actionManager_->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { actionManager_->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return actionManager_->getActionByTag(tag, this); }
std::size_t Node::getNumberOfRunningActions() const {
    return actionManager_->getNumberOfRunningActionsInTarget(this);
}

// --- Scheduled callbacks ----------------------------------------------------------------

namespace {
// A callback may remove (and so release) its own node: keep the node alive
// until the callback returns.
Node::Callback keepingAlive(Node* node, const Node::Callback& callback) {
    // The stored lambda holds a plain pointer, so a schedule alone does not keep its node alive;
    // the destructor unschedules what is left. The reference inside lasts for just the one call.
    return [node, callback](float dt) {
        RefPtr<Node> keep(node);
        callback(dt);
    };
}
}  // namespace

void Node::schedule(const Callback& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    // Like actions, callbacks scheduled off the stage start paused.
    scheduler_->schedule(keepingAlive(this, callback), this, interval, repeat, delay, !running_, key);
}

void Node::scheduleOnce(const Callback& callback, float delay, const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) { scheduler_->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler_->isScheduled(key, this); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda calls the virtual update, so a subclass's override is what runs.
    scheduler_->scheduleUpdate(keepingAlive(this, [this](float dt) { update(dt); }), this, priority, !running_);
}

void Node::unscheduleUpdate() { scheduler_->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::unscheduleAllCallbacks() { scheduler_->unscheduleAllForTarget(this); }

// Touches this node only; on leaving the stage, each running child pauses itself in its own
// onExit.
void Node::pause() {
    scheduler_->pauseTarget(this);
    actionManager_->pauseTarget(this);
}

void Node::resume() {
    scheduler_->resumeTarget(this);
    actionManager_->resumeTarget(this);
}

// --- Drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    const AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    // Has to come before walking_ is raised, because sortAllChildren puts the sort off during a
    // walk.
    sortAllChildren();
    // Index loops: a draw may add or remove children (a finger-driven widget
    // relayouts in its draw), and each child is retained while it draws.
    ++walking_;
    // One index runs through both loops, so the node draws between its negative and its other
    // children: with z -1, 0 and 2, the order is -1, the node itself, 0, 2.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        RefPtr<Node> child(children_[i]);
        child->visit(renderer, world);
    }
    draw(renderer, world, displayedOpacity_, displayedColor_);
    for (; i < children_.size(); ++i) {
        RefPtr<Node> child(children_[i]);
        child->visit(renderer, world);
    }
    // A counter rather than a flag, so that a nested visit of the same node does not allow sorting
    // before the outer one ends. A sort put off meanwhile happens at the next getChildren or
    // visit.
    --walking_;
}

void Node::draw(Renderer&, const AffineTransform&, uint8_t, const Color3B&) {}

std::string Node::describe() const {
    char buffer[160];
    // snprintf cuts a text that is too long for the buffer and still terminates it. getKind is
    // virtual, so messages name the subclass.
    std::snprintf(buffer, sizeof buffer, "%s tag=%d z=%d pos=(%g, %g)", getKind(), tag_, localZOrder_,
                  static_cast<double>(position_.x), static_cast<double>(position_.y));
    return buffer;
}

}  // namespace engine
