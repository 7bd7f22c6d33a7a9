#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;

// One element of the scene tree.
//
// Children are drawn in local z-order; children with equal z keep the order in
// which they were added. A parent retains its children. Geometry is in points
// with the origin at the bottom left and y up: a node is placed so that its
// anchor point (a fraction of its content size) lies at its position, unless
// it ignores the anchor point for positioning (layers and scenes do), in which
// case its origin lies at its position. Scaling always pivots on the anchor.
//
// A node is "running" while it is part of the running scene. Its actions and
// scheduled callbacks run only while it is running: they pause when it leaves
// the stage and resume when it enters again; `cleanup()` stops them for good.
// Every walk over the children (enter, exit, clean-up, drawing, touch order)
// copes with callbacks that add or remove children, their own node included.
class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();

    Node();
    ~Node() override;
    virtual bool init();

    // --- Children -----------------------------------------------------------
    // A child has one parent; adding a node that already has one is a
    // programming error and is refused with a log line.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    // Removes `child`; with clean-up its actions and scheduled callbacks (and
    // those of its descendants) stop for good.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);

    // The first child with the tag in drawing order, or nullptr.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // The children in drawing order. While this node draws its children
    // (a draw callback asking for them) they stay in the order the walk
    // began with; z-order changes made meanwhile sort in afterwards.
    const std::vector<Node*>& getChildren() const;
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }

    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void reorderChild(Node* child, int localZOrder) { if (child) child->setLocalZOrder(localZOrder); }
    // Sorts the children into drawing order now (it otherwise happens lazily).
    void sortAllChildren() const;

    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // Free slots for the owner: an integer and a retained object.
    void setUserData(intptr_t value) { userData_ = value; }
    intptr_t getUserData() const { return userData_; }
    void setUserObject(Ref* object) { userObject_ = object; }
    Ref* getUserObject() const { return userObject_.get(); }

    // --- Geometry -----------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchorPointForPosition_; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float scale);
    virtual void setScaleX(float scale);
    virtual void setScaleY(float scale);
    // The x scale; meaningful as "the" scale when both are equal.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // --- Opacity and colour ---------------------------------------------------
    // The displayed value is the node's own, multiplied by the parent's
    // displayed value when the parent cascades (off by default).
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return realOpacity_; }
    uint8_t getDisplayedOpacity() const { return displayedOpacity_; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return realColor_; }
    const Color3B& getDisplayedColor() const { return displayedColor_; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- Transforms ---------------------------------------------------------
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle in the parent's coordinates.
    Rect getBoundingBox() const;

    // --- Running state ------------------------------------------------------
    bool isRunning() const { return running_; }
    // Running, and neither this node nor an ancestor hidden. Touch dispatch
    // does not look at visibility: widgets that take touches ask this first.
    bool isVisibleOnStage() const;
    // Called when the node joins the running scene (children after their parent).
    virtual void onEnter();
    // Called when the transition that brought the node in has finished (at
    // once after onEnter when there is no transition).
    virtual void onEnterTransitionDidFinish();
    // Called when a transition that takes the node out begins.
    virtual void onExitTransitionDidStart();
    // Called when the node leaves the running scene.
    virtual void onExit();
    // Stops the actions and scheduled callbacks of the node and its descendants for good.
    virtual void cleanup();

    // --- Actions ------------------------------------------------------------
    // Starts `action` on this node; it gets its first step in the next frame.
    // An action runs on one node once; build a new one for another run.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- Scheduled callbacks ------------------------------------------------
    // `interval` 0 means every frame; otherwise the first call comes one
    // interval after scheduling (or after `delay` when it is positive), then
    // one per interval, at most one per frame. `repeat` counts the calls after
    // the first; kRepeatForever never ends. Scheduling a key that is already
    // scheduled only changes its interval.
    using Callback = std::function<void(float)>;
    static constexpr unsigned int kRepeatForever = 0xfffffffeu;
    void schedule(const Callback& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(const Callback& callback, float interval, const std::string& key) {
        schedule(callback, interval, kRepeatForever, 0.0f, key);
    }
    void schedule(const Callback& callback, const std::string& key) {
        schedule(callback, 0.0f, kRepeatForever, 0.0f, key);
    }
    void scheduleOnce(const Callback& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) once per frame, before the interval callbacks.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);
    void unscheduleAllCallbacks();

    // Pauses or resumes this node's actions and scheduled callbacks (entering
    // and leaving the stage do this too).
    void pause();
    void resume();

    // --- Drawing ------------------------------------------------------------
    // Draws this node and its visible children in z-order: negative z first,
    // then the node itself, then the rest. Invisible nodes draw nothing, not
    // even their children.
    virtual void visit(Renderer& renderer, const AffineTransform& parentTransform);
    // Draws the node itself; a plain node draws nothing.
    virtual void draw(Renderer& renderer, const AffineTransform& worldTransform, uint8_t displayedOpacity,
                      const Color3B& displayedColor);

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }

    // A short description for logs and scene dumps: the kind, tag, z-order and position.
    std::string describe() const;
    virtual const char* getKind() const { return "Node"; }

protected:
    // Marks the frame for redrawing when this node is on stage.
    void markDirty() const;
    void setTransformDirty();

private:
    friend class EventDispatcher;

    void insertChild(Node* child, int z);
    void detachChild(std::size_t index, bool cleanup);
    // Calls `fn` on a snapshot of the children that are still children when their turn comes.
    template <class Fn>
    void forEachChildSafely(Fn fn);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool reorderDirty_ = false;
    int walking_ = 0;  // a draw walk over children_ is under way

    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = kInvalidTag;
    std::string name_;
    intptr_t userData_ = 0;
    RefPtr<Ref> userObject_;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    bool ignoreAnchorPointForPosition_ = false;
    bool visible_ = true;
    mutable bool transformDirty_ = true;
    mutable AffineTransform transform_;

    uint8_t realOpacity_ = 255;
    uint8_t displayedOpacity_ = 255;
    Color3B realColor_;
    Color3B displayedColor_;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool transitionFinished_ = false;

    RefPtr<Scheduler> scheduler_;
    RefPtr<ActionManager> actionManager_;
    // Set once the node has a touch or accelerometer listener.
    RefPtr<EventDispatcher> eventDispatcher_;
};

}  // namespace engine
