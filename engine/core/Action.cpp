/*
 * Gives actions their basic life: a plain action does nothing and counts as done, an instant one
 * does its work on a step, and an interval one adds up frame times and passes them to update() as
 * progress.
 */
#include "engine/core/Action.h"

#include <algorithm>

namespace engine {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

// originalTarget_ stays, because ActionManager looks actions up by it.
void Action::stop() { target_ = nullptr; }

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.0f);
}

bool ActionInterval::initWithDuration(float duration) {
    duration_ = std::max(duration, 0.0f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    stepped_ = false;
}

float ActionInterval::progressAt(double elapsed) const {
    // Avoids 0/0, so a zero duration counts as complete.
    if (duration_ <= 0.0f) return 1.0f;
    return static_cast<float>(std::min(1.0, std::max(0.0, elapsed / duration_)));
}

void ActionInterval::step(float dt) {
    stepped_ = true;
    elapsed_ += dt;
    update(progressAt(elapsed_));
}

}  // namespace engine
