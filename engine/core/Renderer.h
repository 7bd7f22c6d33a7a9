#pragma once

#include "engine/core/Types.h"

namespace engine {

// What the node tree draws through. The SDL renderer implements it; drawables
// that need more of it extend their own renderer type. The Director calls
// beginFrame, visits the running scene, then calls endFrame.
class Renderer {
public:
    virtual ~Renderer() = default;

    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    // A filled rectangle (0, 0)-(size) in the node space described by `world`.
    // The colour layer and the fade of a transition draw with it.
    virtual void drawSolidRect(const AffineTransform& world, const Size& size, const Color4B& color) = 0;
};

}  // namespace engine
