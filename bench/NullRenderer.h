// A renderer that draws nothing, so that a frame costs only our own work:
// the update and the walk over the tree. Used on the benchmark's thread, as
// the Director's renderer or for one visit; the benchmark owns it.
#pragma once

#include "engine/core/Renderer.h"

namespace bench {

class NullRenderer : public engine::Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void drawSolidRect(const engine::AffineTransform&, const engine::Size&, const engine::Color4B&) override {}
};

}  // namespace bench
