#pragma once
// A renderer that draws nothing, so that a frame costs only our own work:
// the update and the walk over the tree.

#include "engine/core/Renderer.h"

namespace bench {

class NullRenderer : public engine::Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawSolidRect(const engine::AffineTransform&, const engine::Size&, const engine::Color4B&) override {}
};

}  // namespace bench
