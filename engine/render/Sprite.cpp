/*
 * Builds sprites from files, shared textures or picture bytes, and draws them as textured quads.
 * The factories that load something end in the texture setter, which resets the shown rectangle to
 * the whole picture; that rectangle in turn sets the content size. Drawing combines the two: the
 * content size shapes the quad and the rectangle picks the texels.
 */
#include "engine/render/Sprite.h"

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

std::string Sprite::resolve(const std::string& file) {
    return FileUtils::getInstance()->fullPathForFilename(file);
}

Sprite* Sprite::create() { return createAutoreleased<Sprite>(); }

Sprite* Sprite::create(const std::string& file) {
    return createAutoreleasedWith<Sprite>([&](Sprite& sprite) { return sprite.initWithFile(file); });
}

Sprite* Sprite::createWithTexture(const TexturePtr& texture) {
    return createAutoreleasedWith<Sprite>([&](Sprite& sprite) { return sprite.initWithTexture(texture); });
}

Sprite* Sprite::createWithImageData(const void* bytes, std::size_t size) {
    TexturePtr texture = TextureCache::fromBytes(bytes, size);
    return texture ? createWithTexture(texture) : nullptr;
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    if (!init()) return false;
    if (file.empty()) {
        logError("Sprite: no file name");
        return false;
    }
    return setTexture(file);
}

bool Sprite::initWithTexture(const TexturePtr& texture) {
    // A null texture fails creation here, although setTexture accepts null to clear the picture.
    if (!init() || !texture) return false;
    setTexture(texture);
    return true;
}

bool Sprite::setTexture(const std::string& file) {
    const std::string path = resolve(file);
    // An empty path skips the cache and ends in the same failure branch as a picture that does not
    // load, before the current texture is touched.
    TexturePtr texture = path.empty() ? nullptr : TextureCache::getInstance().addImage(path);
    if (!texture) {
        logError("Sprite: cannot load picture \"%s\"", file.c_str());
        return false;
    }
    setTexture(texture);
    return true;
}

void Sprite::setTexture(const TexturePtr& texture) {
    // Setting the same texture again returns early, so a rectangle chosen through setTextureRect
    // survives; a different texture replaces it with the full picture.
    if (texture == texture_) return;
    texture_ = texture;
    setTextureRect(texture ? Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()))
                           : Rect());
    markDirty();
}

void Sprite::setTextureRect(const Rect& texels) {
    rect_ = texels;
    setContentSize(texels.size);
    markDirty();
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    markDirty();
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    markDirty();
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) {
    if (!texture_ || opacity == 0) return;
    SdlRenderer* sdl = SdlRenderer::from(renderer);
    if (!sdl) return;
    QuadPoint q[4];
    SdlRenderer::corners(world, getContentSize(), q);
    SDL_FRect texels{rect_.origin.x, rect_.origin.y, rect_.size.width, rect_.size.height};
    // A flip starts at the far edge and runs backwards: x 10 with width 30 becomes x 40 with width
    // -30, covering the same texels mirrored.
    if (flippedX_) {
        texels.x += texels.w;
        texels.w = -texels.w;
    }
    if (flippedY_) {
        texels.y += texels.h;
        texels.h = -texels.h;
    }
    sdl->drawTexture(*texture_, q, texels, SDL_Color{color.r, color.g, color.b, opacity});
}

}  // namespace engine
