#pragma once

#include <cstdint>

#include "engine/core/Ref.h"

namespace engine {

class Node;

// Something that changes a node over time. The ActionManager starts it with
// its target, steps it once per frame until it is done, then stops it.
//
// Timing: an action gets its first step in the frame after it was started,
// with that frame's whole time. Interval actions are driven by their progress
// t in [0, 1]; composite actions (sequence, spawn, repeat, ease) drive their
// parts by progress too, so a sequence hands the time left over by one part
// to the next within the same frame, and instant parts run the moment their
// turn is reached.
class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    virtual void startWithTarget(Node* target);
    // Ends the action; after it, the target is gone. Removing an action from
    // its node stops it too.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by `dt` seconds (the ActionManager calls this once per frame).
    virtual void step(float dt);
    // Shows the state at progress `t` (0 start, 1 end).
    virtual void update(float t);

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;

private:
    friend class ActionManager;
    int tag_ = kInvalidTag;
    uint64_t startedInFrame_ = 0;
};

// An action with a known length in seconds (0 for instant actions).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0.0f;
};

// An action that happens at once: it does its work in update(1).
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return done_; }
    void step(float dt) override;

private:
    bool done_ = false;
};

// An action that lasts `duration` seconds. A zero duration completes on its
// first step.
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return stepped_ && elapsed_ >= duration_; }
    void step(float dt) override;
    double getElapsed() const { return elapsed_; }

protected:
    bool initWithDuration(float duration);
    // Progress at `elapsed` seconds.
    float progressAt(double elapsed) const;

    double elapsed_ = 0.0;
    bool stepped_ = false;
};

}  // namespace engine
