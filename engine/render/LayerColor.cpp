/*
 * Fills its content size with one colour, which init() splits into the node's colour and opacity
 * so that each can change separately.
 */
#include "engine/render/LayerColor.h"

#include "engine/core/Renderer.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    // Unless both are positive, the size set by Layer::init() stays.
    if (width > 0 && height > 0) setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) {
    if (opacity == 0) return;
    renderer.drawSolidRect(world, getContentSize(), Color4B(color, opacity));
}

}  // namespace engine
