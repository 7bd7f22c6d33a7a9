#pragma once
// A text label: a family ("Arial", "Helvetica", a package font, or empty for
// the default), a size in points, a colour (the node's colour), an optional
// stroke, an optional box with horizontal and vertical alignment, and line
// breaking inside the box. Placed by its anchor point, the centre by default.
//
// The text is laid out as soon as it changes, so the content size is right at
// once; its picture is drawn when the label is next drawn, and only when the
// text, the font, the box, the stroke or the colour changed since.

#include "engine/core/Node.h"
#include "engine/render/TextLayout.h"
#include "engine/render/Texture.h"

#include <string>

namespace engine {

class Label : public Node {
public:
    static Label* create();
    // `dimensions` is the box; 0 in a dimension means "as large as the text".
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size(),
                                       TextHAlignment hAlignment = TextHAlignment::Left,
                                       TextVAlignment vAlignment = TextVAlignment::Top);
    bool init() override;
    bool init(const std::string& text, const std::string& font, float size, const Size& dimensions,
              TextHAlignment hAlignment, TextVAlignment vAlignment);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return style_.family; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return style_.size; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return Size(style_.boxWidth, style_.boxHeight); }
    void setHorizontalAlignment(TextHAlignment alignment);
    void setVerticalAlignment(TextVAlignment alignment);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return style_.hAlign; }
    TextVAlignment getVerticalAlignment() const { return style_.vAlign; }

    // A stroke of `width` points around every glyph, drawn below the fill.
    void enableStroke(const Color3B& color, float width);
    void disableStroke();
    float getStrokeWidth() const { return style_.strokeWidth; }

    // The text colour is the node's displayed colour.
    void updateDisplayedColor(const Color3B& parentColor) override;

    int getStringNumLines() const { return static_cast<int>(layout_.lines.size()); }
    const TextLayout& getLayout() const { return layout_; }
    // How many times the picture was drawn (for tests and benchmarks).
    unsigned getTextureBuilds() const { return builds_; }
    // Makes the picture now (it is otherwise made on first draw).
    const TexturePtr& getTexture();

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity, const Color3B& color) override;
    const char* getKind() const override { return "Label"; }

private:
    void relayout();

    std::string text_;
    TextStyle style_;
    Color3B strokeColor_ = Color3B::black();
    TextLayout layout_;
    TexturePtr texture_;
    Color3B textureColor_;
    bool textureDirty_ = true;
    unsigned builds_ = 0;
};

}  // namespace engine
