/*
 * Runs a scene change as a scene of its own: onEnter turns touches off and starts the in scene,
 * update adds up time until the duration is reached, and finish hands over to the Director. onExit
 * then settles both scenes, using finished_ to tell a completed run from an interrupted one.
 * TransitionFade changes what is drawn, working from getProgress.
 */
#include "engine/core/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"
#include "engine/input/EventDispatcher.h"

namespace engine {

bool TransitionScene::init(float duration, Scene* inScene) {
    if (!inScene || !Scene::init()) return false;
    inScene_ = inScene;
    duration_ = std::max(0.0f, duration);
    return true;
}

float TransitionScene::getProgress() const {
    // A zero duration must not reach the division below, so its progress jumps from 0 straight to
    // 1 when finish sets the flag.
    if (finished_ || duration_ <= 0.0f) return finished_ ? 1.0f : 0.0f;
    return static_cast<float>(std::min(1.0, elapsed_ / duration_));
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // This cancels a touch in progress, so it comes before the out scene is told that its exit
    // begins.
    Director::getInstance()->getEventDispatcher()->setTouchEnabled(false);
    if (outScene_) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    markDirty();
    if (elapsed_ >= duration_) finish();
}

void TransitionScene::finish() {
    // Set before the Director is called, because onExit picks its branch by this flag.
    finished_ = true;
    unscheduleUpdate();
    Director::getInstance()->replaceFinishedTransition(this);
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getEventDispatcher()->setTouchEnabled(true);
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    if (finished_) {
        inScene_->onEnterTransitionDidFinish();
    } else if (inScene_->isRunning()) {
        // Interrupted: the in scene leaves with us.
        inScene_->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (outScene_ && cleanupOutScene_) outScene_->cleanup();
    outScene_ = nullptr;
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (outScene_) outScene_->visit(renderer, parentTransform);
    inScene_->visit(renderer, parentTransform);
    Scene::visit(renderer, parentTransform);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return createAutoreleased<TransitionFade>(duration, scene, color);
}

bool TransitionFade::init(float duration, Scene* scene, const Color3B& color) {
    color_ = color;
    return TransitionScene::init(duration, scene);
}

uint8_t TransitionFade::getOverlayOpacity() const {
    const float p = getProgress();
    // Rises to 1 at the midpoint and falls again: progress 0.25 and 0.75 both give strength 0.5,
    // which rounds to opacity 128.
    const float strength = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
    return static_cast<uint8_t>(std::lround(255.0f * std::min(1.0f, std::max(0.0f, strength))));
}

Scene* TransitionFade::getVisibleScene() const {
    if (getProgress() < 0.5f && getOutScene()) return getOutScene();
    return getInScene();
}

// The base visit is not called, so one scene is drawn per frame, with the colour on top of it.
void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (Scene* scene = getVisibleScene()) scene->visit(renderer, parentTransform);
    renderer.drawSolidRect(parentTransform, Director::getInstance()->getWinSize(),
                           Color4B(color_, getOverlayOpacity()));
}

}  // namespace engine
