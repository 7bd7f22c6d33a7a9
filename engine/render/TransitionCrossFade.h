#pragma once
// A scene change in which the new scene fades in over the old one while the
// old one fades out, for a given time. The timing and the switch of scenes
// are the transition scene's; this draws it: the old scene as it is, then the
// new one through an offscreen layer at the transition's progress.

#include "engine/core/Transition.h"

namespace engine {

class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    const char* getKind() const override { return "TransitionCrossFade"; }
};

}  // namespace engine
