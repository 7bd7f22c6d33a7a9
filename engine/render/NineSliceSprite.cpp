/*
 * Draws one texture as up to nine quads, so that the borders around the stretchable centre keep
 * their size while the rest follows the content size. Both factories end in init, which takes the
 * insets and the first content size from the texture. The grid is worked out again on each draw
 * from the current insets and content size, with one texel of border counting as one unit of the
 * node.
 */
#include "engine/render/NineSliceSprite.h"

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/TextureCache.h"

#include <algorithm>

namespace engine {

NineSliceSprite* NineSliceSprite::create(const std::string& file, const Rect& capInsets) {
    const std::string path = Sprite::resolve(file);
    // An unresolved name and a failed load both end as a null texture, so one check covers them.
    TexturePtr texture = path.empty() ? nullptr : TextureCache::getInstance().addImage(path);
    if (!texture) {
        logError("NineSliceSprite: cannot load picture \"%s\"", file.c_str());
        return nullptr;
    }
    return createWithTexture(texture, capInsets);
}

NineSliceSprite* NineSliceSprite::createWithTexture(const TexturePtr& texture, const Rect& capInsets) {
    return texture ? createAutoreleased<NineSliceSprite>(texture, capInsets) : nullptr;
}

bool NineSliceSprite::init(const TexturePtr& texture, const Rect& capInsets) {
    if (!Node::init() || !texture) return false;
    // Must be stored before the calls below: the default insets and the content size are both read
    // from it.
    texture_ = texture;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCapInsets(capInsets);
    setContentSize(getOriginalSize());
    return true;
}

Size NineSliceSprite::getOriginalSize() const {
    return texture_ ? Size(static_cast<float>(texture_->width()), static_cast<float>(texture_->height())) : Size();
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) {
    const Size full = getOriginalSize();
    // One empty side is enough to choose the default. A 30x60 picture then gets a centre at (10,
    // 20) of size 10x20.
    if (capInsets.size.width <= 0 || capInsets.size.height <= 0)
        insets_ = Rect(full.width / 3, full.height / 3, full.width / 3, full.height / 3);
    else
        insets_ = capInsets;
    markDirty();
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) {
    if (!texture_ || opacity == 0) return;
    SdlRenderer* sdl = SdlRenderer::from(renderer);
    // Draws nothing when the renderer is not an SDL one.
    if (!sdl) return;
    const Size full = getOriginalSize();
    const Size size = getContentSize();
    // Texel columns and rows (y down in the picture).
    const float tx[4] = {0, insets_.origin.x, insets_.getMaxX(), full.width};
    const float ty[4] = {0, insets_.origin.y, insets_.getMaxY(), full.height};
    // The borders keep their size, shrunk together when the size is smaller than both borders.
    const float left = tx[1], right = full.width - tx[2], top = ty[1], bottom = full.height - ty[2];
    // Borders of 20 and 20 in a width of 30 give kx = 0.75: each is drawn 15 wide, the centre
    // column becomes 0 wide and is skipped below. Each axis has its own factor.
    const float kx = left + right > size.width && left + right > 0 ? size.width / (left + right) : 1.f;
    const float ky = top + bottom > size.height && top + bottom > 0 ? size.height / (top + bottom) : 1.f;
    // Node columns (x right) and rows (y up: row 0 is the bottom border).
    const float nx[4] = {0, left * kx, size.width - right * kx, size.width};
    const float ny[4] = {0, bottom * ky, size.height - top * ky, size.height};
    const SDL_Color c{color.r, color.g, color.b, opacity};
    for (int row = 0; row < 3; ++row) {
        // Node row 0 (bottom) shows texel row 2 (bottom of the picture).
        const int trow = 2 - row;
        const float th = ty[trow + 1] - ty[trow];
        const float nh = ny[row + 1] - ny[row];
        // A row without texels or without height has nothing to draw, as when an inset touches the
        // picture's edge.
        if (th <= 0 || nh <= 0) continue;
        for (int col = 0; col < 3; ++col) {
            const float tw = tx[col + 1] - tx[col];
            const float nw = nx[col + 1] - nx[col];
            if (tw <= 0 || nw <= 0) continue;
            // The cell's offset is in node coordinates, so it comes before the world transform;
            // rotation and scale then move the nine cells as one.
            const AffineTransform cell = AffineTransform::translation(nx[col], ny[row]).concat(world);
            QuadPoint q[4];
            SdlRenderer::corners(cell, Size(nw, nh), q);
            sdl->drawTexture(*texture_, q, SDL_FRect{tx[col], ty[trow], tw, th}, c);
        }
    }
}

}  // namespace engine
