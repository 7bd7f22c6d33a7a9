/*
 * Implements the actions that change a node and the ones that combine other actions. Timed changes
 * read their starting values in startWithTarget() and interpolate from them in update(), so they
 * must be started first and can be started again. Sequence, Spawn, Repeat, RepeatForever and
 * EaseInOut start, drive and stop their inner actions themselves. A callback run by an inner
 * action may stop the outer one, which clears target_; that is why the loops test it again on each
 * turn.
 */
#include "engine/core/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

// --- MoveBy / MoveTo ------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    delta_ = delta;
    return initWithDuration(duration);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since our last step moves our path along.
    start_ += target_->getPosition() - previous_;
    // Worked out from the start rather than added step by step, so rounding does not pile up. With
    // start x 0 and delta 100, t 0.5 gives 50; if something else then shifts the node by 10, start
    // becomes 10 and t 0.6 gives 70.
    const Vec2 next = start_ + delta_ * t;
    target_->setPosition(next);
    previous_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return createAutoreleased<MoveTo>(duration, position);
}

bool MoveTo::init(float duration, const Vec2& position) {
    end_ = position;
    // The zero delta is a placeholder: the way to go is known once startWithTarget() has read the
    // node's position.
    return MoveBy::init(duration, Vec2());
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Worked out anew at each start, so a repeated MoveTo heads for the same end. If the node is
    // shifted by others during the move, it ends at end_ plus that shift.
    delta_ = end_ - start_;
}

// --- Fades ---------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    to_ = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Done in float because the difference may be negative. From 255 to 0 at t 0.25 this gives
    // 191.25, which is rounded to 191; the clamp keeps a t outside 0 to 1 from wrapping the byte.
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    target_->setOpacity(static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, value)))));
}

FadeIn* FadeIn::create(float duration) {
    auto* action = createAutoreleased<FadeIn>(duration, static_cast<uint8_t>(255));
    return action;
}

FadeOut* FadeOut::create(float duration) {
    auto* action = createAutoreleased<FadeOut>(duration, static_cast<uint8_t>(0));
    return action;
}

// --- ScaleTo -----------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    endX_ = scaleX;
    endY_ = scaleY;
    return initWithDuration(duration);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + (endX_ - startX_) * t);
    target_->setScaleY(startY_ + (endY_ - startY_) * t);
}

DelayTime* DelayTime::create(float duration) { return createAutoreleased<DelayTime>(duration); }

// --- Sequence ------------------------------------------------------------------------

namespace {
bool allPresent(const std::vector<FiniteTimeAction*>& actions) {
    return std::all_of(actions.begin(), actions.end(), [](FiniteTimeAction* a) { return a != nullptr; });
}
}  // namespace

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    // Checked before anything is stored, so one null part rejects the whole list.
    if (!allPresent(actions)) return false;
    double total = 0.0;
    for (FiniteTimeAction* action : actions) {
        actions_.emplace_back(action);
        // Each part's start is the sum of the lengths before it: parts of 1, 0.5 and 2 s start at
        // 0, 1 and 1.5, and the total is 3.5.
        starts_.push_back(total);
        total += action->getDuration();
    }
    return initWithDuration(static_cast<float>(total));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Just the part under way needs stopping: seek() has stopped the earlier ones, and the later
    // ones were not started.
    if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
    currentStarted_ = false;
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    // Measured in seconds rather than progress, so that a part ends exactly
    // when its time has passed.
    stepped_ = true;
    elapsed_ += dt;
    seek(elapsed_, elapsed_ >= duration_);
}

// The way in when another action drives the sequence by progress; step() is the way in when the
// sequence is stepped directly.
void Sequence::update(float t) { seek(static_cast<double>(t) * duration_, t >= 1.0f); }

// Ends every part whose time has passed, then shows the current one partway. With parts of 1 and 2
// s, a time of 1.25 finishes the first and gives the second 0.125. It moves forward only; going
// back takes a new startWithTarget().
void Sequence::seek(double time, bool final) {
    while (current_ < actions_.size()) {
        // A part may have stopped this sequence (a callback that stops the
        // node's actions or removes the node).
        if (!target_) return;
        // Hold the part: stopping the sequence from inside it drops nothing we still use.
        RefPtr<FiniteTimeAction> part = actions_[current_];
        if (!currentStarted_) {
            part->startWithTarget(target_);
            // Set before the part is updated, so that a stop() called from inside the part reaches
            // it.
            currentStarted_ = true;
        }
        const double start = starts_[current_];
        const double length = part->getDuration();
        // `final` ends all remaining parts even if rounding the total to float left `time` just
        // short of the last end. A part of zero length finishes here too, so the division below
        // does not see it.
        if (final || time >= start + length) {
            part->update(1.0f);
            part->stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        part->update(static_cast<float>((time - start) / length));
        return;
    }
}

// --- Spawn ---------------------------------------------------------------------------

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!allPresent(actions)) return false;
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        actions_.emplace_back(action);
        longest = std::max(longest, action->getDuration());
    }
    finished_.assign(actions_.size(), false);
    return initWithDuration(longest);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (auto& action : actions_) action->startWithTarget(target);
}

void Spawn::stop() {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        // Parts that ended earlier were stopped by update() and must not be stopped twice.
        if (!finished_[i]) actions_[i]->stop();
        finished_[i] = true;
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    const double time = static_cast<double>(t) * duration_;
    const bool final = t >= 1.0f;
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        RefPtr<FiniteTimeAction> part = actions_[i];
        const double length = part->getDuration();
        // Each part runs on its own length. With parts of 1 and 4 s, t 0.5 is 2 s: the first is
        // capped at 1 and ends, the second gets 0.5. `final` brings the longest part to exactly 1
        // whatever the rounding.
        const float local = final || length <= 0.0 ? 1.0f : static_cast<float>(std::min(1.0, time / length));
        part->update(local);
        // finished_ is looked at again because the update may have run a callback that stopped the
        // spawn, and stop() has then already stopped this part.
        if (local >= 1.0f && !finished_[i]) {
            finished_[i] = true;
            part->stop();
        }
    }
}

// --- Repeat ----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    return createAutoreleased<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    // Zero times is refused, so a Repeat that was set up has at least one round.
    if (!action || times == 0) return false;
    inner_ = action;
    times_ = times;
    return initWithDuration(action->getDuration() * static_cast<float>(times));
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

// One call may end several rounds. With a length of 2 s and 3 times, t 0.75 is 4.5 s: two rounds
// are completed and the third gets 0.25.
void Repeat::update(float t) {
    const double length = inner_->getDuration();
    const double time = static_cast<double>(t) * duration_;
    const bool final = t >= 1.0f;
    while (completed_ < times_) {
        if (!target_) return;
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        // With a zero length all rounds run in this one call, and the division below is not
        // reached.
        if (final || length <= 0.0 || time >= (completed_ + 1) * length) {
            inner_->update(1.0f);
            inner_->stop();
            innerStarted_ = false;
            ++completed_;
            continue;
        }
        inner_->update(static_cast<float>((time - completed_ * length) / length));
        return;
    }
}

// --- RepeatForever -------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    inner_ = action;
    return true;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // The step may have run a callback that stopped this action; starting another round would then
    // use a null target.
    if (!target_ || !inner_->isDone()) return;
    // One round ends and the next begins with the time left over (one new
    // round per frame at most, so a zero-length round cannot spin).
    const double over = inner_->getElapsed() - inner_->getDuration();
    inner_->stop();
    inner_->startWithTarget(target_);
    // A remainder of a whole round or more is dropped: after a long frame the new round begins at
    // its start instead of catching up.
    if (over > 0.0 && over < inner_->getDuration()) inner_->step(static_cast<float>(over));
}

// --- EaseInOut ------------------------------------------------------------------------------

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    return createAutoreleased<EaseInOut>(action, rate);
}

bool EaseInOut::init(ActionInterval* action, float rate) {
    if (!action) return false;
    inner_ = action;
    rate_ = rate;
    return initWithDuration(action->getDuration());
}

void EaseInOut::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseInOut::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Two mirrored power curves that meet at 0.5. With rate 2, t 0.25 gives 0.125 and t 0.75 gives
// 0.875; rate 1 leaves t as it is. For a positive rate, t 1 gives exactly 1, which inner sequences
// and spawns need to finish their parts.
float EaseInOut::ease(float t, float rate) {
    t *= 2.0f;
    if (t < 1.0f) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

void EaseInOut::update(float t) {
    // The inner action is driven by update() alone, so its own elapsed time stays at 0; this
    // action's clock decides when both are done.
    if (target_) inner_->update(ease(t, rate_));
}

// --- Instant actions ------------------------------------------------------------------------

CallFunc* CallFunc::create(const std::function<void()>& function) { return createAutoreleased<CallFunc>(function); }

bool CallFunc::init(const std::function<void()>& function) {
    function_ = function;
    return true;
}

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an empty one is skipped.
    if (function_) function_();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    return createAutoreleased<CallFuncN>(function);
}

bool CallFuncN::init(const std::function<void(Node*)>& function) {
    function_ = function;
    return true;
}

void CallFuncN::update(float) {
    if (function_ && target_) function_(target_);
}

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

Place* Place::create(const Vec2& position) { return createAutoreleased<Place>(position); }
bool Place::init(const Vec2& position) {
    position_ = position;
    return true;
}
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    cleanup_ = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    // Removal may stop this very action and clear target_, so nothing here may use the target
    // after it.
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

}  // namespace engine
