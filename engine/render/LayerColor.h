#pragma once
// A layer filled with one colour; its opacity is the colour's alpha.

#include "engine/core/Layer.h"

namespace engine {

class LayerColor : public Layer {
public:
    // Fills the window unless a size is given.
    static LayerColor* create(const Color4B& color = Color4B(0, 0, 0, 0), float width = 0, float height = 0);
    bool init(const Color4B& color, float width, float height);
    bool init() override { return init(Color4B(0, 0, 0, 0), 0, 0); }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) override;
    const char* getKind() const override { return "LayerColor"; }
};

}  // namespace engine
