#pragma once

#include "engine/core/Scene.h"

namespace engine {

// A scene that stands in the scene stack while it takes the running scene
// (the "out" scene) out and brings `inScene` in over `duration` seconds.
//
// At its start the in scene enters the stage (onEnter) and the out scene is
// told that its exit begins; touches are off. At its end the out scene leaves
// the stage (onExit; cleaned up too when the transition replaced it rather
// than being pushed over it), the in scene's entrance has finished
// (onEnterTransitionDidFinish), touches are on again, and the in scene takes
// the transition's place in the stack. Both scenes run their actions and
// callbacks meanwhile.
class TransitionScene : public Scene {
public:
    bool init(float duration, Scene* inScene);

    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // 0 at the start, 1 at the end.
    float getProgress() const;
    bool isFinished() const { return finished_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;
    const char* getKind() const override { return "TransitionScene"; }

    // Draws the out scene and then the in scene; subclasses choose otherwise.
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

private:
    friend class Director;
    // Called by the Director when the transition becomes the running scene.
    void prepare(Scene* outScene) { outScene_ = outScene; }
    void finish();

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0.0f;
    double elapsed_ = 0.0;
    bool cleanupOutScene_ = false;
    bool finished_ = false;
};

// Fades the out scene to a colour in the first half, then the in scene in
// from that colour in the second half.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::black());
    bool init(float duration, Scene* scene, const Color3B& color);

    const Color3B& getColor() const { return color_; }
    // The opacity of the colour over the scene: 0 → 255 in the first half, 255 → 0 in the second.
    uint8_t getOverlayOpacity() const;
    // The scene visible under the colour at this moment.
    Scene* getVisibleScene() const;

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    const char* getKind() const override { return "TransitionFade"; }

private:
    Color3B color_;
};

}  // namespace engine
