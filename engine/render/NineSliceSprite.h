#pragma once
// A picture stretched to any size without stretching its border: the corners
// keep their size, the edges stretch along one axis, the centre along both.
// Used for backgrounds of fields and panels.

#include "engine/render/Sprite.h"

namespace engine {

class NineSliceSprite : public Node {
public:
    // `capInsets` is the stretchable centre in texels (origin top left); an
    // empty rectangle takes the middle third in each direction.
    static NineSliceSprite* create(const std::string& file, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithTexture(const TexturePtr& texture, const Rect& capInsets = Rect());
    bool init(const TexturePtr& texture, const Rect& capInsets);

    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return insets_; }
    // The drawn size; the same as setContentSize.
    void setPreferredSize(const Size& size) { setContentSize(size); }
    Size getOriginalSize() const;
    const TexturePtr& getTexture() const { return texture_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) override;
    const char* getKind() const override { return "NineSliceSprite"; }

private:
    TexturePtr texture_;
    Rect insets_;
};

}  // namespace engine
