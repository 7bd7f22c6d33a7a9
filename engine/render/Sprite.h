#pragma once
// A picture on the stage: a textured quad with the node's world transform,
// opacity and colour. Placed by its anchor point, the centre by default.
//
// A sprite may start empty (no picture, no size) and get its texture later,
// e.g. when a download arrives.

#include "engine/core/Node.h"
#include "engine/render/Texture.h"

#include <string>

namespace engine {

class Sprite : public Node {
public:
    static Sprite* create();
    // A picture file, looked up in the search paths and shared through the
    // texture cache. nullptr (and a log line) when it is missing or unreadable.
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(const TexturePtr& texture);
    // Decoded picture bytes (WebP, PNG, …). nullptr when they are not a picture.
    static Sprite* createWithImageData(const void* bytes, std::size_t size);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(const TexturePtr& texture);

    // Shows a picture (or none); the content size becomes its size.
    void setTexture(const TexturePtr& texture);
    // Loads a file into this sprite; false (and the picture unchanged) when it cannot be loaded.
    bool setTexture(const std::string& file);
    const TexturePtr& getTexture() const { return texture_; }

    // The part of the texture shown, in texels (origin at the top left); the content size follows it.
    void setTextureRect(const Rect& texels);
    const Rect& getTextureRect() const { return rect_; }

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) override;
    const char* getKind() const override { return "Sprite"; }

    // Resolves a file name through the search paths, as every drawable loading a file does.
    static std::string resolve(const std::string& file);

private:
    TexturePtr texture_;
    Rect rect_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
