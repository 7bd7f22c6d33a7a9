// Pictures kept at the size they are shown: made once, kept while shown, let
// go when unused, gone, or beyond the budget.
#include "engine/render/ScaledCopies.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The renderer draws in software into a plain surface, so these tests need no window.
class ScaledCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = makeSurface(64, 64);
        ASSERT_TRUE(target);
        renderer = SDL_CreateSoftwareRenderer(target.get());
        ASSERT_TRUE(renderer) << SDL_GetError();
        copies = std::make_unique<ScaledCopies>(renderer);
    }
    // The copies go first, while the renderer that owns their SDL textures still lives. The target
    // surface is a member and so outlasts the renderer drawing into it.
    void TearDown() override {
        copies.reset();
        SDL_DestroyRenderer(renderer);
        Texture::rendererDestroyed(renderer);
    }
    // Asks for the whole picture at w by h. The key holds a bare pointer and does not keep the
    // picture alive.
    static ScaledCopies::Key keyFor(const TexturePtr& t, int w, int h) {
        ScaledCopies::Key k;
        k.texture = t.get();
        k.texels = SDL_Rect{0, 0, t->width(), t->height()};
        k.width = w;
        k.height = h;
        return k;
    }

    SurfacePtr target;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<ScaledCopies> copies;
};

TEST_F(ScaledCopiesTest, ACopyStaysWhileShownAndGoesWhenUnusedOrGone) {
    TexturePtr kept = Texture::create(makeSurface(10, 10), "kept");
    TexturePtr idle = Texture::create(makeSurface(10, 10), "idle");
    TexturePtr gone = Texture::create(makeSurface(10, 10), "gone");
    SDL_Texture* first = copies->make(keyFor(kept, 17, 13), kept);
    ASSERT_TRUE(first);
    int w = 0, h = 0;
    SDL_QueryTexture(first, nullptr, nullptr, &w, &h);
    EXPECT_EQ(w, 17);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(copies->make(keyFor(kept, 17, 13), kept), first);  // made once
    ASSERT_TRUE(copies->make(keyFor(idle, 5, 5), idle));
    ASSERT_TRUE(copies->make(keyFor(gone, 5, 5), gone));
    EXPECT_EQ(copies->count(), 3u);
    // 221 pixels for the first copy and 25 for each of the others make 271, at 4 bytes each: 1084
    // bytes.
    EXPECT_EQ(copies->bytes(), std::size_t{(17 * 13 + 2 * 25) * 4});

    // The key is built while the picture lives, since keyFor reads its size. Once the picture is
    // released, find must refuse its copy at once, even before endFrame.
    const ScaledCopies::Key goneKey = keyFor(gone, 5, 5);
    gone.reset();
    EXPECT_FALSE(copies->find(goneKey));
    copies->endFrame();
    EXPECT_EQ(copies->count(), 2u);

    // Runs one frame more than kKeptFrames. Only the first copy is reported as shown, so the idle
    // one grows too old while the other stays.
    for (unsigned long f = 0; f <= ScaledCopies::kKeptFrames; ++f) {
        copies->shown(keyFor(kept, 17, 13));
        copies->endFrame();
    }
    EXPECT_EQ(copies->find(keyFor(kept, 17, 13)), first);
    EXPECT_FALSE(copies->find(keyFor(idle, 5, 5)));
    EXPECT_EQ(copies->bytes(), std::size_t{17 * 13 * 4});
}

TEST_F(ScaledCopiesTest, NoCopyBeyondTheBudgetAndTheOldestGoFirst) {
    TexturePtr picture = Texture::create(makeSurface(4, 4), "picture");
    EXPECT_FALSE(copies->make(keyFor(picture, 4000, 4000), picture));  // 64 MB
    EXPECT_EQ(copies->count(), 0u);
    // Three copies of 12 MB each: the one shown longest ago goes.
    const int side = 1774;
    // Heights one pixel apart make three different keys for one picture, and the endFrame between
    // them gives each a different age. Together they take 37,786,200 bytes, which must be more
    // than the budget for the first to be dropped.
    ASSERT_TRUE(copies->make(keyFor(picture, side, side), picture));
    copies->endFrame();
    ASSERT_TRUE(copies->make(keyFor(picture, side, side + 1), picture));
    copies->endFrame();
    ASSERT_TRUE(copies->make(keyFor(picture, side, side + 2), picture));
    copies->endFrame();
    EXPECT_LE(copies->bytes(), ScaledCopies::kBudgetBytes);
    EXPECT_FALSE(copies->find(keyFor(picture, side, side)));
    EXPECT_TRUE(copies->find(keyFor(picture, side, side + 2)));
}

}  // namespace
}  // namespace engine
