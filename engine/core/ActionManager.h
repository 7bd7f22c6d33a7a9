#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Action;
class Node;

// Steps the running actions of every node once per frame (the Director's
// scheduler calls update before any other scheduled callback). Nodes are
// stepped in the order in which they first got an action, and each node's
// actions in the order in which they were started.
//
// The manager does not own the nodes: a node removes its actions when it is
// destroyed. While a node's actions are stepped the node is retained, so an
// action callback may remove its own node. Actions added during an update
// begin in the next frame; actions removed during an update are stopped at
// once and never stepped again.
class ActionManager : public Ref {
public:
    static ActionManager* create();
    bool init() { return true; }
    ~ActionManager() override;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfTargets() const { return byTarget_.size(); }

    // Runs a running action to its end at once, as if all its time had
    // passed (every part of a sequence, every call), and removes it. An
    // action without an end (RepeatForever) is left running. Whether it was
    // finished (not during an update, not an action of this manager's).
    bool finishAction(Action* action);
    // The same for every action of `root` and of the nodes under it,
    // including the ones that finishing others starts there. Not during an
    // update; paused targets are left as they are.
    void finishActionsInTree(const Node* root);

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;  // null slots are removed actions
        std::size_t live = 0;
        bool paused = false;
        bool dead = false;  // no longer the node's element; swept by compact()
    };

    Element* find(const Node* target) const;
    void removeSlot(Element* element, std::size_t index);
    void forget(Element* element);
    void compactIfWorthIt();
    void compact();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> byTarget_;
    std::size_t garbage_ = 0;
    uint64_t frame_ = 0;
    bool updating_ = false;
};

}  // namespace engine
