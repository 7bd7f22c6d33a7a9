#include "engine/render/TextLayout.h"

#include "engine/ui/Utf8.h"

#include <linebreak.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Char {
    char32_t cp;
    int begin;   // byte offsets in the sanitised text
    int end;
    int face;
    int advance;
};

bool isLineBreakChar(char32_t c) { return c == '\n' || c == '\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }
bool isInvisible(char32_t c) { return (c < 0x20 && c != '\t') || c == 0x7F || isLineBreakChar(c); }
bool isTrailingSpace(char32_t c) { return c == ' ' || c == '\t' || isLineBreakChar(c); }
// Small kana and the prolonged sound mark: Japanese typesetting's strict
// rules keep them off the start of a line, which the library's default
// (the loose rules) allows.
bool isSmallKanaOrProlonged(char32_t c) {
    switch (c) {
        case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049:  // ぁぃぅぇぉ
        case 0x3063: case 0x3083: case 0x3085: case 0x3087: case 0x308E:  // っゃゅょゎ
        case 0x3095: case 0x3096:                                         // ゕゖ
        case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9:  // ァィゥェォ
        case 0x30C3: case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE:  // ッャュョヮ
        case 0x30F5: case 0x30F6:                                         // ヵヶ
        case 0x30FC: case 0xFF70:                                         // ー, half-width ｰ
        case 0x1B132: case 0x1B150: case 0x1B151: case 0x1B152: case 0x1B155:
            return true;
        default:
            return (c >= 0x31F0 && c <= 0x31FF) ||    // small katakana for Ainu
                   (c >= 0xFF67 && c <= 0xFF6F) ||    // half-width small katakana
                   (c >= 0x1B164 && c <= 0x1B167);    // small kana extension
    }
}

// Characters that belong to the glyph before them and must not start a new font run.
bool joinsPrevious(char32_t c) {
    return (c >= 0x300 && c <= 0x36F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x200D || c == 0x20E3 ||
           (c >= 0xE0100 && c <= 0xE01EF);
}

int chooseFace(char32_t cp, const std::vector<FontFace>& faces, int previous) {
    // Spaces and joiners stay with the run they are in; everything else takes
    // the best face that has it, so a CJK face's Latin letters are not used
    // for the Latin words after a CJK word.
    const bool sticky = isInvisible(cp) || joinsPrevious(cp) || cp == ' ' || cp == '\t' || cp == 0xA0;
    if (previous >= 0 && sticky && (isInvisible(cp) || faces[previous].hasChar(cp))) return previous;
    for (std::size_t i = 0; i < faces.size(); ++i)
        if (faces[i].hasChar(cp)) return static_cast<int>(i);
    return previous >= 0 ? previous : 0;
}

struct Metrics {
    int ascent = 0;
    int descent = 0;
    int lineSkip = 0;
};

void ensureLinebreak() {
    static const bool ready = [] {
        init_linebreak();
        return true;
    }();
    (void)ready;
}

// Source-over for straight (not premultiplied) alpha: SDL's blit would darken
// glyph edges drawn onto a transparent surface.
void blendOver(SDL_Surface* src, SDL_Surface* dst, int dx, int dy) {
    SurfacePtr converted;
    if (src->format->format != kPixelFormat) {
        converted.reset(SDL_ConvertSurfaceFormat(src, kPixelFormat, 0));
        if (!converted) return;
        src = converted.get();
    }
    const int x0 = std::max(0, dx), y0 = std::max(0, dy);
    const int x1 = std::min(dst->w, dx + src->w), y1 = std::min(dst->h, dy + src->h);
    for (int y = y0; y < y1; ++y) {
        auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + (y - dy) * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch);
        for (int x = x0; x < x1; ++x) {
            const Uint32 sp = s[x - dx];
            const Uint32 sa = sp >> 24;
            if (sa == 0) continue;
            const Uint32 dp = d[x];
            const Uint32 da = dp >> 24;
            if (sa == 255 || da == 0) {
                d[x] = sp;
                continue;
            }
            // Everything scaled by 255 × 255 to stay in integers.
            const Uint32 dw = da * (255 - sa);                 // destination weight
            const Uint32 oa = sa * 255 + dw;                   // out alpha × 255
            auto channel = [&](int shift) {
                const Uint32 sc = (sp >> shift) & 0xff, dc = (dp >> shift) & 0xff;
                return ((sc * sa * 255 + dc * dw) / oa) & 0xff;
            };
            d[x] = ((oa / 255) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
        }
    }
}

}  // namespace

std::string sanitizeUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = utf8::decode(text, i, cp);
        if (len == 0) {
            utf8::append(out, 0xFFFD);
            ++i;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    return out;
}

std::string linebreakLanguage(const std::string& lang) {
    const std::string fc = fontconfigLanguage(lang);
    return fc.substr(0, fc.find('-'));
}

TextLayout layoutText(const std::string& input, const TextStyle& style) {
    ensureLinebreak();
    FontLibrary& library = FontLibrary::getInstance();
    TextLayout layout;
    layout.faces = &library.candidates(style.family);
    layout.size = style.size;
    layout.outline = style.strokeWidth > 0 ? std::max(1, static_cast<int>(std::lround(style.strokeWidth))) : 0;
    const auto& faces = *layout.faces;
    const int o = layout.outline;

    // Without a single usable face nothing can be measured or drawn (the
    // library has said so in the log): the text shows as nothing.
    if (faces.empty()) {
        layout.width = static_cast<int>(std::ceil(style.boxWidth));
        layout.height = static_cast<int>(std::ceil(style.boxHeight));
        return layout;
    }

    const std::string text = sanitizeUtf8(input);

    // Characters, their faces and advances.
    std::vector<Char> chars;
    chars.reserve(text.size());
    int previous = -1;
    std::vector<bool> used(faces.size(), false);
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = utf8::decode(text, i, cp);
        Char c{cp, static_cast<int>(i), static_cast<int>(i + len), 0, 0};
        c.face = chooseFace(cp, faces, previous);
        previous = c.face;
        if (!isInvisible(cp)) {
            used[c.face] = true;
            if (TTF_Font* f = library.font(faces[c.face], style.size)) {
                int advance = 0;
                if (TTF_GlyphMetrics32(f, cp == '\t' ? U' ' : cp, nullptr, nullptr, nullptr, nullptr, &advance) == 0)
                    c.advance = advance;
            }
        }
        chars.push_back(c);
        i += len;
    }

    Metrics m;
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!used[f] && !(f == 0 && std::none_of(used.begin(), used.end(), [](bool u) { return u; }))) continue;
        if (TTF_Font* font = library.font(faces[f], style.size)) {
            m.ascent = std::max(m.ascent, TTF_FontAscent(font));
            m.descent = std::max(m.descent, -TTF_FontDescent(font));
            m.lineSkip = std::max(m.lineSkip, TTF_FontLineSkip(font));
        }
    }
    layout.ascent = m.ascent;
    layout.lineHeight = std::max(m.lineSkip, m.ascent + m.descent);

    // Break opportunities, as "may break after character k".
    std::vector<char> brks(text.size());
    if (!text.empty())
        set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(),
                            linebreakLanguage(library.language()).c_str(), brks.data());

    for (std::size_t k = 1; k < chars.size(); ++k) {
        char& before = brks[chars[k - 1].end - 1];
        if (isSmallKanaOrProlonged(chars[k].cp) && before == LINEBREAK_ALLOWBREAK) before = LINEBREAK_NOBREAK;
    }

    const float wrap = style.boxWidth > 0 ? style.boxWidth - 2 * o : 0.f;

    // Greedy filling: a line takes whole break-to-break segments while they fit.
    struct Range {
        int begin, end;  // characters shown [begin, end)
    };
    std::vector<Range> ranges;
    int lineBegin = -1, shownEnd = 0;
    int shownWidth = 0, fullWidth = 0;  // without and with the pending trailing spaces
    auto flush = [&] {
        ranges.push_back({lineBegin < 0 ? shownEnd : lineBegin, shownEnd});
        lineBegin = -1;
        shownWidth = fullWidth = 0;
    };
    const int n = static_cast<int>(chars.size());
    for (int first = 0; first < n;) {
        int last = first;  // one past the segment's last character
        while (last < n) {
            const char b = brks[chars[last].end - 1];
            ++last;
            if (b == LINEBREAK_ALLOWBREAK || b == LINEBREAK_MUSTBREAK) break;
        }
        // libunibreak also reports a mandatory break at the end of the text; only real line breaks end a line.
        const bool must = isLineBreakChar(chars[last - 1].cp);
        int contentEnd = last;
        while (contentEnd > first && isTrailingSpace(chars[contentEnd - 1].cp)) --contentEnd;
        int segWidth = 0, segFull = 0;
        for (int k = first; k < last; ++k) {
            if (k < contentEnd) segWidth += chars[k].advance;
            segFull += isLineBreakChar(chars[k].cp) ? 0 : chars[k].advance;
        }

        if (lineBegin >= 0 && wrap > 0 && fullWidth + segWidth > wrap) flush();
        if (lineBegin < 0) {
            lineBegin = first;
            shownEnd = first;
        }
        if (wrap > 0 && shownEnd == lineBegin && segWidth > wrap) {
            // Wider than the box on its own: break between its characters.
            for (int k = first; k < contentEnd; ++k) {
                if (shownEnd > lineBegin && shownWidth + chars[k].advance > wrap) {
                    // A small kana takes the character before it to the next line.
                    const int at = isSmallKanaOrProlonged(chars[k].cp) && k - 1 > lineBegin ? k - 1 : k;
                    const int carried = at < k ? chars[at].advance : 0;
                    shownEnd = at;
                    flush();
                    lineBegin = at;
                    shownWidth = carried;
                }
                shownWidth += chars[k].advance;
                shownEnd = k + 1;
            }
            fullWidth = shownWidth + (segFull - segWidth);
        } else {
            if (contentEnd > first) {
                shownWidth = fullWidth + segWidth;
                shownEnd = contentEnd;
            }
            fullWidth += segFull;
        }
        if (must) flush();
        first = last;
    }
    if (lineBegin >= 0) flush();

    // Runs of one face per line, measured as SDL_ttf will draw them.
    int widest = 0;
    for (const Range& r : ranges) {
        TextLine line;
        int x = 0;
        for (int k = r.begin; k < r.end; ++k) {
            const Char& c = chars[k];
            if (isInvisible(c.cp)) continue;
            if (line.runs.empty() || line.runs.back().face != c.face) {
                if (!line.runs.empty()) x += line.runs.back().width;
                line.runs.push_back(TextRun{c.face, {}, x, 0});
            }
            if (c.cp == '\t')
                line.runs.back().text += ' ';
            else
                line.runs.back().text.append(text, c.begin, c.end - c.begin);
        }
        for (TextRun& run : line.runs) {
            if (TTF_Font* f = library.font(faces[run.face], style.size)) TTF_SizeUTF8(f, run.text.c_str(), &run.width, nullptr);
            line.text += run.text;
        }
        x = 0;
        for (TextRun& run : line.runs) {
            run.x = x;
            x += run.width;
        }
        line.width = x;
        widest = std::max(widest, line.width);
        layout.lines.push_back(std::move(line));
    }

    const int textHeight = static_cast<int>(layout.lines.size()) * layout.lineHeight;
    const bool hasText = !layout.lines.empty();
    layout.width = style.boxWidth > 0 ? static_cast<int>(std::ceil(style.boxWidth)) : (hasText ? widest + 2 * o : 0);
    layout.height = style.boxHeight > 0 ? static_cast<int>(std::ceil(style.boxHeight)) : (hasText ? textHeight + 2 * o : 0);
    const int areaWidth = style.boxWidth > 0 ? static_cast<int>(std::lround(style.boxWidth)) - 2 * o : widest;
    const int areaHeight = style.boxHeight > 0 ? static_cast<int>(std::lround(style.boxHeight)) - 2 * o : textHeight;
    int top = o;
    if (style.vAlign == TextVAlignment::Center) top += (areaHeight - textHeight) / 2;
    if (style.vAlign == TextVAlignment::Bottom) top += areaHeight - textHeight;
    for (TextLine& line : layout.lines) {
        line.x = o;
        if (style.hAlign == TextHAlignment::Center) line.x += (areaWidth - line.width) / 2;
        if (style.hAlign == TextHAlignment::Right) line.x += areaWidth - line.width;
        line.top = top;
        top += layout.lineHeight;
    }
    return layout;
}

SurfacePtr renderText(const TextLayout& layout, SDL_Color fill, SDL_Color stroke) {
    SurfacePtr out = makeSurface(layout.width, layout.height);
    if (!out || !layout.faces) return out;
    FontLibrary& library = FontLibrary::getInstance();
    SDL_LockSurface(out.get());
    const int o = layout.outline;
    for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass) {
        const bool strokePass = pass == 0;
        for (const TextLine& line : layout.lines) {
            for (const TextRun& run : line.runs) {
                const FontFace& face = (*layout.faces)[run.face];
                TTF_Font* plain = library.font(face, layout.size);
                TTF_Font* font = strokePass ? library.font(face, layout.size, o) : plain;
                if (!font || !plain) continue;
                SurfacePtr glyphs(TTF_RenderUTF8_Blended(font, run.text.c_str(), strokePass ? stroke : fill));
                if (!glyphs) continue;
                // The outline glyphs are the plain ones grown by the stroke on every side.
                const int x = line.x + run.x - (strokePass ? o : 0);
                const int y = line.top + layout.ascent - TTF_FontAscent(plain) - (strokePass ? o : 0);
                blendOver(glyphs.get(), out.get(), x, y);
            }
        }
    }
    SDL_UnlockSurface(out.get());
    return out;
}

}  // namespace engine
