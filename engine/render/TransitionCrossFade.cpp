/*
 * Draws the outgoing scene directly and lays the incoming one over it from a layer whose alpha
 * follows the progress; without an SDL renderer or an incoming scene, the base class draws
 * instead.
 */
#include "engine/render/TransitionCrossFade.h"

#include "engine/render/SdlRenderer.h"

#include <cmath>

namespace engine {

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    return createAutoreleased<TransitionCrossFade>(duration, scene);
}

void TransitionCrossFade::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    SdlRenderer* sdl = SdlRenderer::from(renderer);
    Scene* in = getInScene();
    Scene* out = getOutScene();
    if (!sdl || !in) {
        TransitionScene::visit(renderer, parentTransform);
        return;
    }
    const float progress = std::fmin(1.f, std::fmax(0.f, getProgress()));
    if (out) out->visit(renderer, parentTransform);
    sdl->beginLayer();
    in->visit(renderer, parentTransform);
    sdl->endLayer();
    // The clamp above keeps this within a Uint8: progress 0.5 gives 127.5, rounded to 128.
    sdl->drawLayer(static_cast<Uint8>(std::lround(progress * 255)));
}

}  // namespace engine
