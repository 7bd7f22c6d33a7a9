/*
 * Wraps a node class so that a test can compare the order of its stage callbacks with a list. Each
 * override notes its event before it calls the base, so a parent's entry stands before those of
 * the children the base goes on to reach.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine::testing {

// A node (or scene) that writes its running-state callbacks, as
// "<name>.<event>", into a journal that must outlive it.
template <class Base>
class Journaled : public Base {
public:
    static Journaled* create(std::vector<std::string>* journal, const std::string& name) {
        auto* node = createAutoreleased<Journaled>();
        node->journal_ = journal;
        node->setName(name);
        return node;
    }
    void onEnter() override {
        note("enter");
        Base::onEnter();
        // Runs after the base has entered, so a hook that adds or removes nodes acts on a node
        // already on stage.
        if (onEnterHook) onEnterHook(this);
    }
    void onEnterTransitionDidFinish() override {
        note("entered");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("leaving");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        note("exit");
        Base::onExit();
    }
    void cleanup() override {
        note("cleanup");
        Base::cleanup();
    }

    std::function<void(Journaled*)> onEnterHook;

private:
    // The "this->" is needed because getName comes from a base that depends on the template
    // parameter.
    void note(const char* what) { journal_->push_back(this->getName() + "." + what); }
    std::vector<std::string>* journal_ = nullptr;
};

}  // namespace engine::testing
