/*
 * Runs the frame loop and keeps the stack of scenes. Stack calls edit stack_ at once but only
 * record the scene to show in nextScene_; mainLoop() makes the change through switchScene(), after
 * the scheduler's update and before drawing. end() likewise sets a flag, which the next mainLoop()
 * turns into purge(). The scene leaving the stage is cleaned up only if stack_ no longer holds it
 * at the switch.
 */
#include "engine/core/Director.h"

#include "engine/core/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

Director* Director::instance_ = nullptr;

Director* Director::getInstance() {
    if (!instance_) instance_ = new Director();
    return instance_;
}

void Director::destroyInstance() {
    if (!instance_) return;
    // Stays reachable while the scenes' exit callbacks and destructors run.
    instance_->purge();
    delete instance_;
    instance_ = nullptr;
    // The flag is static and outlives the instance, so the next Director starts with a drawing
    // due.
    frameDirty_ = true;
}

Director::Director()
    : scheduler_(Scheduler::create()),
      actionManager_(ActionManager::create()),
      eventDispatcher_(EventDispatcher::create()),
      clock_(std::make_unique<RealClock>()) {
    // Actions have no call of their own in mainLoop(): this registration is what makes them step.
    ActionManager* actions = actionManager_.get();
    scheduler_->scheduleUpdate([actions](float dt) { actions->update(dt); }, actions, Scheduler::kPrioritySystem,
                               false);
}

Director::~Director() = default;

// runningScene_ is cleared before the exit callbacks, so they see no running scene; the local
// reference keeps that scene alive meanwhile.
void Director::purge() {
    RefPtr<Scene> running = runningScene_;
    runningScene_ = nullptr;
    nextScene_ = nullptr;
    if (running) {
        running->onExitTransitionDidStart();
        running->onExit();
        running->cleanup();
    }
    std::vector<RefPtr<Scene>> stack;
    stack.swap(stack_);
    for (RefPtr<Scene>& scene : stack)
        if (scene != running) scene->cleanup();
    stack.clear();
    running = nullptr;
    eventDispatcher_->setRoot(nullptr);
    eventDispatcher_->removeAllListeners();
    actionManager_->removeAllActions();
    AutoreleasePool::instance().drain();
}

// --- Scene stack ------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logError("Director::runWithScene: no scene given");
        return;
    }
    if (!stack_.empty()) {
        logError("Director::runWithScene: a scene is already running; use replaceScene");
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logError("Director::pushScene: no scene given");
        return;
    }
    stack_.emplace_back(scene);
    setNextScene(scene);
}

void Director::popScene() {
    if (stack_.empty()) return;
    stack_.pop_back();
    if (stack_.empty()) {
        // No next scene is set: the last one stays on stage until purge() takes it off.
        end();
        return;
    }
    setNextScene(stack_.back().get());
}

// With A, B, C, D stacked, D running and level 2, C is cleaned up here, B becomes the next scene,
// and D is cleaned up by switchScene(), which finds it no longer stacked.
void Director::popToSceneStackLevel(int level) {
    if (level <= 0) {
        end();
        return;
    }
    const auto keep = static_cast<std::size_t>(level);
    if (keep >= stack_.size()) return;
    const RefPtr<Scene> top = stack_.back();
    while (stack_.size() > keep) {
        RefPtr<Scene> scene = stack_.back();
        stack_.pop_back();
        // The running scene leaves through the switch; the ones beneath it
        // are off stage already and only need their clean-up.
        if (scene != top && scene != runningScene_) scene->cleanup();
    }
    setNextScene(stack_.back().get());
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logError("Director::replaceScene: no scene given");
        return;
    }
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    // Overwriting the entry is what makes the old scene count as unstacked, so switchScene()
    // cleans it up.
    stack_.back() = scene;
    setNextScene(scene);
}

void Director::end() { endRequested_ = true; }

void Director::setNextScene(Scene* scene) {
    nextScene_ = scene;
    // A newer request overrides a transition's hand-over, so its scene gets the full enter
    // callbacks.
    finishingTransition_ = false;
}

// Puts the in scene into the transition's own stack slot. A transition popped or replaced in the
// meantime is not found, and nothing changes.
void Director::replaceFinishedTransition(TransitionScene* transition) {
    for (RefPtr<Scene>& entry : stack_) {
        if (entry.get() != transition) continue;
        entry = transition->getInScene();
        nextScene_ = transition->getInScene();
        finishingTransition_ = true;
        return;
    }
}

bool Director::isStacked(const Scene* scene) const {
    for (const RefPtr<Scene>& entry : stack_)
        if (entry.get() == scene) return true;
    return false;
}

void Director::switchScene() {
    // Taken out before any callback runs, so a scene change requested by an exit or enter callback
    // stays pending for the next frame.
    RefPtr<Scene> next = std::move(nextScene_);
    nextScene_ = nullptr;
    const bool finishing = finishingTransition_;
    finishingTransition_ = false;
    // A push and pop within one frame end here: the scene below is next again and never left the
    // stage.
    if (next == runningScene_) return;

    auto* runningTransition = dynamic_cast<TransitionScene*>(runningScene_.get());
    auto* nextTransition = dynamic_cast<TransitionScene*>(next.get());
    // A finished transition hands over to its in scene, which is on stage already.
    const bool handOver = finishing && runningTransition && runningTransition->getInScene() == next.get();

    // A scene that leaves the stage is cleaned up when it has also left the
    // stack (popped or replaced); one that was pushed over waits below.
    RefPtr<Scene> previous = runningScene_;
    if (nextTransition) {
        // The out scene stays on stage until the transition ends.
        nextTransition->prepare(previous.get());
    } else if (previous) {
        // A transition pushed over A leaves A stacked, so the flag is false; one that replaced A
        // gives true.
        if (runningTransition) runningTransition->cleanupOutScene_ = !isStacked(runningTransition->getOutScene());
        if (!handOver) previous->onExitTransitionDidStart();
        previous->onExit();
        if (!isStacked(previous.get())) previous->cleanup();
    }

    runningScene_ = next;
    eventDispatcher_->setRoot(next.get());
    markFrameDirty();
    if (!handOver && next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

// --- Sizes and loop ---------------------------------------------------------------

void Director::setFrameSize(const Size& size) {
    frameSize_ = size;
    markFrameDirty();
}

void Director::setAnimationInterval(double seconds) {
    if (seconds <= 0.0) {
        logError("Director::setAnimationInterval: %f is not a frame interval", seconds);
        return;
    }
    animationInterval_ = seconds;
}

void Director::startAnimation() {
    if (animating_) return;
    animating_ = true;
    // The pause is not frame time.
    clock_->reset();
    markFrameDirty();
}

void Director::stopAnimation() { animating_ = false; }

void Director::setClock(std::unique_ptr<Clock> clock) {
    if (clock) clock_ = std::move(clock);
}

void Director::mainLoop(float dt) {
    // Checked before animating_, so an end request is carried out even while the loop is stopped.
    if (endRequested_) {
        endRequested_ = false;
        purge();
        ended_ = true;
        animating_ = false;
        return;
    }
    if (!animating_ || ended_) return;
    ++totalFrames_;
    totalTime_ += dt;
    deltaTime_ = dt;
    scheduler_->update(dt);
    if (nextScene_) switchScene();
    drawScene(false);
    AutoreleasePool::instance().drain();
}

bool Director::tick() {
    if (ended_) return false;
    // A stopped loop with an end request still gets one pass, without waiting on the clock; that
    // call returns true and the next one false.
    if (!animating_ && !endRequested_) return false;
    const double dt = animating_ ? clock_->nextFrame(animationInterval_) : 0.0;
    mainLoop(static_cast<float>(dt));
    return true;
}

void Director::drawScene(bool force) {
    // Returns with frameDirty_ untouched, so a due drawing stays due until a renderer and a scene
    // exist.
    if (!renderer_ || !runningScene_) return;
    if (!force && !frameDirty_) return;
    // Cleared before the walk: a change made while drawing dirties the next frame.
    frameDirty_ = false;
    renderer_->beginFrame();
    runningScene_->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
}

}  // namespace engine
