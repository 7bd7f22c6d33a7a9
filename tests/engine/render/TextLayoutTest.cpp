// Line breaking, font fallback, strokes and box alignment of text layout.
#include "engine/render/TextLayout.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

// The font library is one shared object, so the language set here would carry over to tests of
// other fixtures; TearDown puts it back to "en" even after a failed check.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { FontLibrary::getInstance().setLanguage("ja"); }
    void TearDown() override { FontLibrary::getInstance().setLanguage("en"); }

    // A box size left at 0 means no box: lines then end only at newlines, and the layout takes the
    // size of its text.
    static TextStyle style(float size, float boxWidth = 0, float boxHeight = 0) {
        TextStyle s;
        s.family = "Arial";
        s.size = size;
        s.boxWidth = boxWidth;
        s.boxHeight = boxHeight;
        return s;
    }
    // Joins the lines with nothing between them, so equality with the source shows that no
    // character was lost, doubled or added at a break. It suits only text whose breaks drop no
    // spaces.
    static std::string joined(const TextLayout& layout) {
        std::string all;
        for (const auto& line : layout.lines) all += line.text;
        return all;
    }
};

// Compares bytes, which is enough for whole UTF-8 characters. A string shorter than the prefix
// gives false.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

TEST_F(TextLayoutTest, JapaneseBreaksBetweenCharactersButNeverBeforeClosingPunctuation) {
    const std::string text =
        "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。「何でも薄暗い所で泣いていた」事だけは記憶している。";
    // Try many box widths so that a full stop or a closing bracket falls at every possible line start.
    for (float width = 120; width <= 400; width += 7) {
        SCOPED_TRACE(width);
        const TextLayout layout = layoutText(text, style(20, width));
        // Without at least one break the checks on line starts below would prove nothing.
        ASSERT_GT(layout.lines.size(), 1u);
        EXPECT_EQ(joined(layout), text);
        for (const auto& line : layout.lines) {
            EXPECT_LE(line.width, width);
            for (const char* closing : {"。", "、", "」", "）"}) EXPECT_FALSE(startsWith(line.text, closing)) << line.text;
        }
    }
}

TEST_F(TextLayoutTest, SmallKanaAndTheProlongedSoundMarkNeverStartALine) {
    const std::string text =
        "ちょっと待って！キャッチボールしよう、ラーメン食べよっか。ゃっぱりシャッターチャンスだぁーっ。"
        "ｷｬｯﾁｰの次はｼｮｰﾄｶｯﾄ。";
    // Each mark, half-width ones included, takes three bytes in UTF-8, as does every character of
    // the text above. The count further down relies on it.
    const char* const small[] = {"っ", "ゃ", "ゅ", "ょ", "ぁ", "ー", "ッ", "ャ", "ョ", "ｯ", "ｬ", "ｰ"};
    int breaksBeforeSmall = 0;
    for (float width = 90; width <= 420; width += 5) {
        SCOPED_TRACE(width);
        const TextLayout layout = layoutText(text, style(20, width));
        ASSERT_GT(layout.lines.size(), 1u);
        EXPECT_EQ(joined(layout), text);
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const std::string& line = layout.lines[i].text;
            EXPECT_LE(layout.lines[i].width, width);
            if (i == 0) continue;  // the text's own start may be anything
            for (const char* mark : small) EXPECT_FALSE(startsWith(line, mark)) << line;
        }
        // Where the loose rules would have broken: the next line starts one character earlier.
        for (std::size_t i = 1; i < layout.lines.size(); ++i) {
            const std::string& line = layout.lines[i].text;
            // Skips the line's first character, three bytes, and looks at the second. If a line
            // starts with "ちょ", a looser rule could have broken between the two and left "ょ" at
            // the start. The size is tested first because substr throws on a line shorter than
            // three bytes.
            for (const char* mark : small) breaksBeforeSmall += line.size() > 3 && startsWith(line.substr(3), mark);
        }
    }
    // At least one break must have been moved by the rule; otherwise the widths tried never met
    // the case and the checks above passed for nothing.
    EXPECT_GT(breaksBeforeSmall, 0);
}

TEST_F(TextLayoutTest, LatinBreaksAtSpacesAndDropsThemAtLineEnds) {
    const TextLayout layout = layoutText("the quick brown fox jumps over the lazy dog", style(20, 130));
    ASSERT_GT(layout.lines.size(), 2u);
    std::string all;
    for (const auto& line : layout.lines) {
        EXPECT_LE(line.width, 130);
        EXPECT_NE(line.text.back(), ' ');
        EXPECT_NE(line.text.front(), ' ');
        // Puts back one space for each break. The result matches the source only if every break
        // dropped exactly one space and no word was split.
        all += (all.empty() ? "" : " ") + line.text;
    }
    EXPECT_EQ(all, "the quick brown fox jumps over the lazy dog");
}

TEST_F(TextLayoutTest, WordWiderThanTheBoxBreaksBetweenLetters) {
    const TextLayout layout = layoutText("incomprehensibilities", style(20, 60));
    ASSERT_GT(layout.lines.size(), 2u);
    // The joined lines equal the word, so it is broken without adding hyphens.
    EXPECT_EQ(joined(layout), "incomprehensibilities");
    for (const auto& line : layout.lines) EXPECT_LE(line.width, 60);
}

TEST_F(TextLayoutTest, NewlinesEndLinesAndBlankLinesStay) {
    // There is no box, so every line here comes from a newline. "\r\n" counts as one line end, and
    // the "\n" right after it makes the blank third line, which takes a full line height like the
    // others.
    const TextLayout layout = layoutText("one\ntwo\r\n\nfour", style(20));
    ASSERT_EQ(layout.lines.size(), 4u);
    EXPECT_EQ(layout.lines[0].text, "one");
    EXPECT_EQ(layout.lines[1].text, "two");
    EXPECT_EQ(layout.lines[2].text, "");
    EXPECT_EQ(layout.lines[3].text, "four");
    EXPECT_EQ(layout.height, 4 * layout.lineHeight);
}

TEST_F(TextLayoutTest, EachCharacterIsDrawnWithTheFirstFaceThatHasIt) {
    const TextLayout layout = layoutText("Hello 世界 again", style(24));
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    // The text splits where the face changes: Latin, Han, Latin. A run's face is an index into the
    // layout's faces, so the first and last run must share one index.
    ASSERT_EQ(runs.size(), 3u);
    const auto& faces = *layout.faces;
    // The style asks for Arial, and the expected families are what the font configuration offers
    // in its place and for Japanese. The test therefore needs these fonts installed.
    EXPECT_EQ(faces[runs[0].face].family, "Liberation Sans");
    EXPECT_NE(runs[1].face, runs[0].face);
    EXPECT_EQ(faces[runs[1].face].family, "Noto Sans CJK JP");
    EXPECT_EQ(runs[2].face, runs[0].face);
    // Runs lie end to end: the second starts exactly where the width of the first ends.
    EXPECT_EQ(runs[1].x, runs[0].x + runs[0].width);
}

TEST_F(TextLayoutTest, HanCharactersTakeTheReadersScript) {
    // This character has one code point for all four scripts, so the text itself cannot tell which
    // face is wanted; only the language can. Each new language must take effect at the very next
    // layout, without clearing the library.
    for (const auto& [lang, family] : std::vector<std::pair<std::string, std::string>>{
             {"ja", "Noto Sans CJK JP"}, {"ko", "Noto Sans CJK KR"}, {"zh-CN", "Noto Sans CJK SC"}, {"zh-TW", "Noto Sans CJK TC"}}) {
        FontLibrary::getInstance().setLanguage(lang);
        const TextLayout layout = layoutText("骨", style(24));
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ((*layout.faces)[layout.lines[0].runs[0].face].family, family) << lang;
    }
}

TEST_F(TextLayoutTest, StrokeAddsItsWidthOnEverySide) {
    TextStyle plain = style(30);
    TextStyle stroked = plain;
    stroked.strokeWidth = 4;
    const TextLayout a = layoutText("Now loading...", plain);
    const TextLayout b = layoutText("Now loading...", stroked);
    // A stroke of 4 adds 4 on the left and 4 on the right, 8 in all, and the same in height. The
    // line itself moves in by 4 from the left and the top to leave room for it.
    EXPECT_EQ(b.width, a.width + 8);
    EXPECT_EQ(b.height, a.height + 8);
    EXPECT_EQ(b.lines[0].x, 4);
    EXPECT_EQ(b.lines[0].top, 4);
}

TEST_F(TextLayoutTest, BoxAlignsLinesHorizontallyAndTheBlockVertically) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    // Three pairs cover every horizontal and every vertical choice once, as the two are worked out
    // apart from each other.
    for (const Case c : {Case{TextHAlignment::Left, TextVAlignment::Top}, Case{TextHAlignment::Center, TextVAlignment::Center},
                         Case{TextHAlignment::Right, TextVAlignment::Bottom}}) {
        TextStyle s = style(20, 300, 200);
        s.hAlign = c.h;
        s.vAlign = c.v;
        const TextLayout layout = layoutText("Yes\nNo", s);
        ASSERT_EQ(layout.lines.size(), 2u);
        EXPECT_EQ(layout.width, 300);
        EXPECT_EQ(layout.height, 200);
        const int block = 2 * layout.lineHeight;
        // With a line height of 23, say, the block is 46 high, and its top in the 200 high box is
        // 0, 77 or 154. The whole block is placed vertically, while each line is placed
        // horizontally by its own width.
        const int expectedTop = c.v == TextVAlignment::Top ? 0 : c.v == TextVAlignment::Center ? (200 - block) / 2 : 200 - block;
        EXPECT_EQ(layout.lines[0].top, expectedTop);
        EXPECT_EQ(layout.lines[1].top, expectedTop + layout.lineHeight);
        for (const auto& line : layout.lines) {
            const int expectedX = c.h == TextHAlignment::Left ? 0 : c.h == TextHAlignment::Center ? (300 - line.width) / 2 : 300 - line.width;
            EXPECT_EQ(line.x, expectedX) << line.text;
        }
    }
}

TEST_F(TextLayoutTest, MalformedUtf8IsReplacedNotFatal) {
    // The literals are split because "b" is a hex digit and would be read as part of the escape
    // before it. Each bad byte becomes one U+FFFD, so the character cut after two of its three
    // bytes gives two.
    EXPECT_EQ(sanitizeUtf8("a\xff" "b\xe3\x81"), "a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(sanitizeUtf8("\xed\xa0\x80"), "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd");  // a lone surrogate
    // These two bytes are an overlong form of "/", which UTF-8 forbids. Layout has to take such
    // text as it comes and keep the good part in front.
    const TextLayout layout = layoutText("ok\xc0\xaf", style(20));
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_TRUE(startsWith(layout.lines[0].text, "ok"));
}

TEST_F(TextLayoutTest, EmptyTextHasNoLinesAndNoSizeUnlessBoxed) {
    EXPECT_EQ(layoutText("", style(20)).width, 0);
    EXPECT_EQ(layoutText("", style(20)).height, 0);
    // With a box the size comes from the box, even when there is no line to put in it.
    const TextLayout boxed = layoutText("", style(20, 50, 40));
    EXPECT_TRUE(boxed.lines.empty());
    EXPECT_EQ(boxed.width, 50);
    EXPECT_EQ(boxed.height, 40);
}

TEST_F(TextLayoutTest, WithoutAnyInstalledFontTextShowsAsNothing) {
    // A machine whose fonts are none that can be drawn: an empty configuration.
    FcConfig* installed = FcConfigReference(FcConfigGetCurrent());
    // The reference taken above keeps the installed configuration alive while the empty one is
    // current, so that it can be put back afterwards.
    FcConfig* empty = FcConfigCreate();
    ASSERT_TRUE(FcConfigSetCurrent(empty));
    FcConfigDestroy(empty);  // the current configuration holds it now
    // Faces found earlier would otherwise still serve, and the empty configuration would never be
    // asked.
    FontLibrary::getInstance().clear();
    const TextLayout layout = layoutText("no font \xe3\x81\x82", style(20, 50, 40));
    const SurfacePtr pixels = renderText(layout, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    FcConfigSetCurrent(installed);
    FcConfigDestroy(installed);
    // Clears again so that the fontless state does not stay behind for later tests. The last check
    // of this test lays out a word to show that the fonts are back.
    FontLibrary::getInstance().clear();
    EXPECT_TRUE(layout.lines.empty());
    EXPECT_EQ(layout.width, 50);
    // Even with no line to draw, renderText must return a surface rather than null.
    EXPECT_TRUE(pixels);
    EXPECT_FALSE(layoutText("back", style(20)).lines.empty());
}

TEST_F(TextLayoutTest, RenderedStrokeSurroundsTheFill) {
    TextStyle s = style(40);
    s.strokeWidth = 3;
    const TextLayout layout = layoutText("I", s);
    SurfacePtr pixels = renderText(layout, SDL_Color{255, 255, 255, 255}, SDL_Color{0, 0, 0, 255});
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->w, layout.width);
    // Scan the middle row: transparent, black stroke, white fill, black stroke, transparent.
    const int y = layout.lines[0].top + layout.ascent / 2;
    auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch);
    std::string shape;
    for (int x = 0; x < pixels->w; ++x) {
        const Uint32 p = row[x];
        // The colours are black and white, so blue alone tells them apart: W for fill, B for
        // stroke, a dot where alpha is under 128, and ~ for the blends between.
        const char k = (p >> 24) < 128 ? '.' : ((p & 0xff) > 200 ? 'W' : ((p & 0xff) < 60 ? 'B' : '~'));
        // Adds a letter only when the kind changes and skips the blends, so a row of
        // "..BB~WW~BB.." shrinks to ".BWB." whatever the thickness of the stem.
        if (shape.empty() || (shape.back() != k && k != '~')) shape += k;
    }
    EXPECT_EQ(shape, ".BWB.");
}

}  // namespace
}  // namespace engine
