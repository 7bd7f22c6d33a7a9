#pragma once
// Text layout: characters to font runs, runs to lines, lines into a box.
// Kept apart from drawing so that line breaking and alignment can be checked
// without looking at pixels.
//
// Lines break where Unicode's line-breaking rules allow (libunibreak, with the
// reader's language), so Japanese and Chinese break between characters but a
// line never starts with closing punctuation such as "。" or "」"; under the
// strict Japanese rules it never starts with a small kana ("っ", "ゃ") or the
// prolonged sound mark "ー" either. A word that is wider than the box on its
// own is broken between characters.

#include "engine/render/FontLibrary.h"
#include "engine/render/Image.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

struct TextStyle {
    std::string family;        // empty: the default font
    float size = 12.f;         // points
    float strokeWidth = 0.f;   // points; 0: no stroke
    // Box in points; 0 in a dimension means "as large as the text".
    float boxWidth = 0.f;
    float boxHeight = 0.f;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;

    bool operator==(const TextStyle& o) const {
        return family == o.family && size == o.size && strokeWidth == o.strokeWidth &&
               boxWidth == o.boxWidth && boxHeight == o.boxHeight && hAlign == o.hAlign && vAlign == o.vAlign;
    }
    bool operator!=(const TextStyle& o) const { return !(*this == o); }
};

struct TextRun {
    int face = 0;        // index into TextLayout::faces
    std::string text;    // UTF-8
    int x = 0;           // from the line's left edge, pixels
    int width = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    std::string text;    // the line's characters, trailing spaces and breaks dropped
    int x = 0;           // left edge in the label, after alignment
    int top = 0;         // top edge in the label (y down)
    int width = 0;
};

struct TextLayout {
    const std::vector<FontFace>* faces = nullptr;
    std::vector<TextLine> lines;
    float size = 12.f;
    int outline = 0;     // stroke width in pixels
    int ascent = 0;      // largest ascent of the faces used
    int lineHeight = 0;
    int width = 0;       // the label's content size, stroke and box included
    int height = 0;
};

// The language code libunibreak expects for the reader's language ("zh-TW" → "zh").
std::string linebreakLanguage(const std::string& lang);

TextLayout layoutText(const std::string& utf8, const TextStyle& style);

// Draws a layout: the stroke (when the style has one) below the fill.
SurfacePtr renderText(const TextLayout& layout, SDL_Color fill, SDL_Color stroke);

// Replaces malformed UTF-8 with U+FFFD, so that text from any source is safe to lay out.
std::string sanitizeUtf8(const std::string& text);

}  // namespace engine
