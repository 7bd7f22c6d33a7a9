#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

ActionManager* ActionManager::create() { return createAutoreleased<ActionManager>(); }

ActionManager::~ActionManager() = default;

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget() != nullptr) {
        logError("ActionManager: the action already runs on a node");
        return;
    }
    Element* element = find(target);
    if (!element) {
        elements_.push_back(std::make_unique<Element>());
        element = elements_.back().get();
        element->target = target;
        element->paused = paused;
        byTarget_[target] = element;
    }
    element->actions.emplace_back(action);
    ++element->live;
    // Started during this frame's update: first step in the next frame.
    action->startedInFrame_ = updating_ ? frame_ : 0;
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Element* element, std::size_t index) {
    RefPtr<Action> action = std::move(element->actions[index]);
    element->actions[index] = nullptr;
    ++garbage_;
    if (--element->live == 0) forget(element);
    action->stop();
    compactIfWorthIt();
}

void ActionManager::forget(Element* element) {
    // A new action for the same node then gets a fresh element.
    auto it = byTarget_.find(element->target);
    if (it != byTarget_.end() && it->second == element) byTarget_.erase(it);
    element->dead = true;
}

void ActionManager::compactIfWorthIt() {
    // Removing is marking; the slots are swept at the end of an update, or
    // here when many pile up between updates.
    if (!updating_ && garbage_ > 64 && garbage_ > elements_.size()) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* element = find(action->getOriginalTarget());
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].get() == action) {
            removeSlot(element, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i] && element->actions[i]->getTag() == tag) {
            removeSlot(element, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* element = find(target);
    if (!element) return;
    for (std::size_t i = 0; i < element->actions.size(); ++i)
        if (element->actions[i] && element->actions[i]->getTag() == tag) removeSlot(element, i);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element) return;
    // Forget the element first: stopping an action may start a new one on the
    // same node, which then gets a fresh element.
    forget(element);
    std::vector<RefPtr<Action>> actions;
    actions.swap(element->actions);
    element->live = 0;
    garbage_ += actions.size();
    for (RefPtr<Action>& action : actions)
        if (action) action->stop();
    compactIfWorthIt();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (const auto& element : elements_)
        if (!element->dead) targets.push_back(element->target);
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (Element* element = find(target))
        for (const RefPtr<Action>& action : element->actions)
            if (action && action->getTag() == tag) return action.get();
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    return element ? element->live : 0;
}

namespace {

// More than any action of a reading lasts: stepping by it reaches every end.
constexpr float kAllTheTime = 1e9f;

bool hasEnd(const Action* action) { return dynamic_cast<const FiniteTimeAction*>(action) != nullptr; }

bool isUnder(const Node* node, const Node* root) {
    for (; node != nullptr; node = node->getParent())
        if (node == root) return true;
    return false;
}

}  // namespace

bool ActionManager::finishAction(Action* action) {
    if (!action || !hasEnd(action) || updating_) return false;
    Element* element = find(action->getOriginalTarget());
    if (!element) return false;
    for (std::size_t i = 0; i < element->actions.size(); ++i) {
        if (element->actions[i].get() != action) continue;
        RefPtr<Node> keep(element->target);
        RefPtr<Action> running = element->actions[i];
        running->step(kAllTheTime);
        // The step's calls may have removed it (or its node's actions) already.
        if (!element->dead && i < element->actions.size() && element->actions[i] == running) removeSlot(element, i);
        return true;
    }
    return false;
}

void ActionManager::finishActionsInTree(const Node* root) {
    if (!root || updating_) return;
    // Finishing a fade's sequence starts the fades of its pictures: go round
    // until nothing in the tree is left to finish (a bound keeps a chain
    // that starts new actions for ever from hanging the reader).
    for (int round = 0; round < 64; ++round) {
        std::vector<RefPtr<Action>> pending;
        for (const auto& element : elements_) {
            if (element->dead || element->paused || !isUnder(element->target, root)) continue;
            for (const RefPtr<Action>& action : element->actions)
                if (action && hasEnd(action.get())) pending.push_back(action);
        }
        if (pending.empty()) return;
        for (const RefPtr<Action>& action : pending)
            if (action->getOriginalTarget() != nullptr) finishAction(action.get());
    }
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target)) element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target)) element->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* element = find(target);
    return element && element->paused;
}

void ActionManager::update(float dt) {
    ++frame_;
    updating_ = true;
    // Index loops: callbacks may add nodes and actions while we walk.
    for (std::size_t e = 0; e < elements_.size(); ++e) {
        Element* element = elements_[e].get();
        if (element->dead || element->paused) continue;
        RefPtr<Node> keep(element->target);
        for (std::size_t i = 0; i < element->actions.size(); ++i) {
            if (element->dead || element->paused) break;
            RefPtr<Action> action = element->actions[i];
            if (!action || action->startedInFrame_ == frame_) continue;
            action->step(dt);
            if (!element->dead && i < element->actions.size() && element->actions[i] == action &&
                action->isDone())
                removeSlot(element, i);
        }
    }
    updating_ = false;
    if (garbage_ > 0) compact();
}

void ActionManager::compact() {
    garbage_ = 0;
    for (auto& element : elements_) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    }
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [](const std::unique_ptr<Element>& e) { return e->dead; }),
                    elements_.end());
}

}  // namespace engine
