// Which pixels two frames' command lists can differ in: moved, new, gone,
// reordered and restyled commands, and the ones that match.
#include "engine/render/DrawList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

const SDL_Rect kFrame{0, 0, 200, 100};

// A solid quad over pixels x..x+w, y..y+h (y down), as the renderer records it.
DrawCommand fill(int x, int y, int w, int h, Uint8 red = 255) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Fill;
    const float top = static_cast<float>(kFrame.h - y), bottom = static_cast<float>(kFrame.h - y - h);
    c.corners[0] = {static_cast<float>(x), bottom};
    c.corners[1] = {static_cast<float>(x + w), bottom};
    c.corners[2] = {static_cast<float>(x), top};
    c.corners[3] = {static_cast<float>(x + w), top};
    c.color = SDL_Color{red, 0, 0, 255};
    c.area = SDL_Rect{x, y, w, h};
    return c;
}

bool covers(const DamageRegion& d, const SDL_Rect& r) {
    // Every pixel of r lies in some rectangle of d.
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const SDL_Point p{x, y};
            bool in = false;
            for (const SDL_Rect& q : d.rects()) in = in || SDL_PointInRect(&p, &q);
            if (!in) return false;
        }
    return true;
}

TEST(DrawListTest, OnlyWhatChangedIsDamaged) {
    const DrawCommand back = fill(0, 0, 200, 100, 10);
    const DrawCommand a = fill(10, 10, 20, 20), b = fill(50, 10, 20, 20), c = fill(90, 10, 20, 20);
    const DrawCommand d = fill(20, 10, 20, 20, 7);
    struct Case {
        const char* what;
        DrawList before, after;
        std::vector<SDL_Rect> damaged;  // each wholly covered
        long most;                      // and no more pixels than this
    };
    const std::vector<Case> cases = {
        {"unchanged", {back, a, b}, {back, a, b}, {}, 0},
        {"moved", {back, a, b}, {back, fill(12, 10, 20, 20), b}, {{10, 10, 22, 20}}, 22 * 20},
        {"recoloured in place", {back, a, b}, {back, fill(10, 10, 20, 20, 99), b}, {{10, 10, 20, 20}}, 400},
        {"added at the end", {back, a}, {back, a, b}, {{50, 10, 20, 20}}, 400},
        {"added between", {back, a, c}, {back, a, b, c}, {{50, 10, 20, 20}}, 400},
        {"gone from the middle", {back, a, b, c}, {back, a, c}, {{50, 10, 20, 20}}, 400},
        {"gone from the start", {a, b, c}, {b, c}, {{10, 10, 20, 20}}, 400},
        // d drawn over a where a was drawn over d: where they meet changes.
        {"reordered", {back, a, d}, {back, d, a}, {{20, 10, 10, 20}}, 2 * 400},
        {"background changed", {back, a}, {fill(0, 0, 200, 100, 11), a}, {kFrame}, 200 * 100},
        {"everything new", {a, b}, {fill(0, 50, 5, 5), fill(100, 50, 5, 5)},
         {{10, 10, 20, 20}, {50, 10, 20, 20}, {0, 50, 5, 5}, {100, 50, 5, 5}}, 4 * 400 + 50},
    };
    for (const Case& k : cases) {
        DamageRegion damage(kFrame);
        addChanges(k.before, k.after, damage);
        for (const SDL_Rect& r : k.damaged) EXPECT_TRUE(covers(damage, r)) << k.what;
        EXPECT_LE(damage.area(), k.most) << k.what;
        if (k.damaged.empty()) {
            EXPECT_TRUE(damage.empty()) << k.what;
        }
    }
}

// A command's clip and picture count: the same quad cut otherwise, or
// showing another part of its picture, draws other pixels.
TEST(DrawListTest, ClipTexelsAndPictureMakeACommandDifferent) {
    DrawCommand base = fill(10, 10, 20, 20);
    base.kind = DrawCommand::Kind::Picture;
    auto clippedTo = [&](SDL_Rect clip) {
        DrawCommand c = base;
        c.clipped = true;
        c.clip = clip;
        return c;
    };
    DrawCommand otherTexels = base;
    otherTexels.texels.x = 1;
    DrawCommand otherPicture = base;
    otherPicture.texture = Texture::create(makeSurface(2, 2), "other");
    EXPECT_EQ(clippedTo({0, 0, 15, 100}), clippedTo({0, 0, 15, 100}));
    EXPECT_NE(clippedTo({0, 0, 15, 100}), clippedTo({0, 0, 16, 100}));
    EXPECT_NE(clippedTo({0, 0, 200, 100}), base);
    EXPECT_NE(otherTexels, base);
    EXPECT_NE(otherPicture, base);
}

// Past the look-ahead a run of new commands is found as changed in place:
// more is drawn again, never less.
TEST(DrawListTest, ALongRunOfNewCommandsIsStillCovered) {
    DrawList before = {fill(0, 0, 10, 10), fill(190, 90, 10, 10)};
    DrawList after = {fill(0, 0, 10, 10)};
    for (int i = 0; i < static_cast<int>(kLookAhead) * 2; ++i) after.push_back(fill(20 + i, 20, 1, 1));
    after.push_back(fill(190, 90, 10, 10));
    DamageRegion damage(kFrame);
    addChanges(before, after, damage);
    EXPECT_TRUE(covers(damage, {20, 20, static_cast<int>(kLookAhead) * 2, 1}));
    EXPECT_FALSE(covers(damage, {0, 0, 10, 10}));
}

TEST(DamageRegionTest, RectanglesMergeWhereTheyOverlapAndStayFew) {
    DamageRegion d(kFrame);
    d.add({-10, -10, 20, 20});  // cut to the frame
    EXPECT_EQ(d.area(), 100);
    d.add({5, 5, 10, 10});  // overlaps: one box of both
    ASSERT_EQ(d.rects().size(), 1u);
    EXPECT_EQ(d.area(), 15 * 15);
    d.add({300, 300, 5, 5});  // outside: nothing
    EXPECT_EQ(d.rects().size(), 1u);
    for (int i = 0; i < 20; ++i) d.add({20 + i * 9, 50 + (i % 2) * 30, 4, 4});
    EXPECT_LE(d.rects().size(), DamageRegion::kMaxRects);
    // Whatever merged, every rectangle added is still covered, and they never overlap.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(covers(d, {20 + i * 9, 50 + (i % 2) * 30, 4, 4})) << i;
    for (std::size_t i = 0; i < d.rects().size(); ++i)
        for (std::size_t j = i + 1; j < d.rects().size(); ++j)
            EXPECT_FALSE(SDL_HasIntersection(&d.rects()[i], &d.rects()[j]));
    EXPECT_FALSE(d.coversFrame());
    d.addWholeFrame();
    EXPECT_TRUE(d.coversFrame());
    EXPECT_EQ(d.rects().size(), 1u);
}

}  // namespace
}  // namespace engine
