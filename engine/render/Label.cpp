/*
 * Shows a text as a textured quad, splitting the work into layout at once and drawing the picture
 * later. The setters that affect layout return early when nothing changes, and otherwise store the
 * value and call relayout(), which updates the content size and marks the picture as out of date.
 * getTexture() rebuilds the picture only when it is marked, and draw() places it. A new colour
 * marks the picture without a new layout.
 */
#include "engine/render/Label.h"

#include "engine/render/SdlRenderer.h"

#include <cmath>

namespace engine {

Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    return createAutoreleased<Label>(text, font, size, dimensions, h, v);
}

bool Label::init() { return init("", "", 12.f, Size(), TextHAlignment::Left, TextVAlignment::Top); }

bool Label::init(const std::string& text, const std::string& font, float size, const Size& dimensions,
                 TextHAlignment h, TextVAlignment v) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    text_ = text;
    style_.family = font;
    // A size of zero or less falls back to 12 points, and negative box dimensions count as 0,
    // meaning no box that way.
    style_.size = size > 0 ? size : 12.f;
    style_.boxWidth = std::fmax(0.f, dimensions.width);
    style_.boxHeight = std::fmax(0.f, dimensions.height);
    style_.hAlign = h;
    style_.vAlign = v;
    relayout();
    return true;
}

// Each dimension is settled on its own: a box of 200 by 0 gives a content width of 200 and the
// height of the laid-out text.
void Label::relayout() {
    layout_ = layoutText(text_, style_);
    textureDirty_ = true;
    // A box keeps its exact size; the picture is its size rounded up.
    setContentSize(Size(style_.boxWidth > 0 ? style_.boxWidth : static_cast<float>(layout_.width),
                        style_.boxHeight > 0 ? style_.boxHeight : static_cast<float>(layout_.height)));
    markDirty();
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setSystemFontName(const std::string& font) {
    if (font == style_.family) return;
    style_.family = font;
    relayout();
}

void Label::setSystemFontSize(float size) {
    // An invalid size leaves the current one in place, unlike init(), which falls back to 12.
    if (size <= 0 || size == style_.size) return;
    style_.size = size;
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Clamping comes before the comparison, so passing -5 where the box is already 0 counts as no
    // change.
    width = std::fmax(0.f, width);
    height = std::fmax(0.f, height);
    if (width == style_.boxWidth && height == style_.boxHeight) return;
    style_.boxWidth = width;
    style_.boxHeight = height;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) { setAlignment(alignment, style_.vAlign); }
void Label::setVerticalAlignment(TextVAlignment alignment) { setAlignment(style_.hAlign, alignment); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == style_.hAlign && v == style_.vAlign) return;
    style_.hAlign = h;
    style_.vAlign = v;
    relayout();
}

void Label::enableStroke(const Color3B& color, float width) {
    width = std::fmax(0.f, width);
    if (width == style_.strokeWidth && color == strokeColor_) return;
    strokeColor_ = color;
    style_.strokeWidth = width;
    relayout();
}

// Passing the current colour means only the width can differ, so disabling twice does no work the
// second time.
void Label::disableStroke() { enableStroke(strokeColor_, 0.f); }

void Label::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    // The comparison is with the colour painted into the picture, so a parent's update that leaves
    // the result the same costs no rebuild.
    if (getDisplayedColor() != textureColor_) textureDirty_ = true;
}

const TexturePtr& Label::getTexture() {
    if (textureDirty_) {
        // The mark is cleared before the build, so a picture that comes out null is not tried
        // again at each draw, only after the next change.
        textureDirty_ = false;
        textureColor_ = getDisplayedColor();
        if (layout_.lines.empty()) {
            texture_.reset();
        } else {
            // Both colours are opaque here because draw() applies the opacity; a fade therefore
            // reuses the same picture.
            const SDL_Color fill{textureColor_.r, textureColor_.g, textureColor_.b, 255};
            const SDL_Color stroke{strokeColor_.r, strokeColor_.g, strokeColor_.b, 255};
            texture_ = Texture::create(renderText(layout_, fill, stroke), "<label>");
            ++builds_;
        }
    }
    return texture_;
}

void Label::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B&) {
    if (opacity == 0) return;
    SdlRenderer* sdl = SdlRenderer::from(renderer);
    if (!sdl) return;
    const TexturePtr& texture = getTexture();
    if (!texture) return;
    // The picture has whole pixels; it is drawn at its own size from the top
    // of the content box, so that text is never stretched by a fraction.
    const Size& size = getContentSize();
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // With y up, this lines up the top edges: a box 30.5 high with a picture of 31 shifts it by
    // -0.5, so the excess hangs below the box.
    const AffineTransform at = AffineTransform::translation(0, size.height - h).concat(world);
    QuadPoint q[4];
    SdlRenderer::corners(at, Size(w, h), q);
    // The colour is in the picture already; only the opacity modulates.
    sdl->drawTexture(*texture, q, SDL_FRect{0, 0, w, h}, SDL_Color{255, 255, 255, opacity});
}

}  // namespace engine
