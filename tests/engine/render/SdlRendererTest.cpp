// The headless device: quads, textures, clipping and offscreen layers, read back as pixels.
#include "engine/render/SdlRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {
namespace {

struct Rgb {
    int r, g, b;
};

// Surface rows run from the top down, so in a frame 48 high yUp 2 reads row 45. Pixels are taken
// as 32-bit ARGB and alpha is dropped. Nothing checks the range: x and yUp must lie inside the
// surface.
Rgb at(SDL_Surface* s, int x, int yUp) {
    // y counted upwards from the bottom, as the engine counts.
    const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + (s->h - 1 - yUp) * s->pitch)[x];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff)};
}

// The tolerance leaves room for rounding in scaling and blending.
void expectNear(Rgb got, Rgb want, int tolerance = 3) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// Corners go bottom left, bottom right, top left, top right, with y upwards. A negative width
// swaps left and right: x 64 with w -32 starts at the right edge and runs to 32, which mirrors a
// texture drawn on it.
void quad(QuadPoint out[4], float x, float y, float w, float h) {
    out[0] = {x, y};
    out[1] = {x + w, y};
    out[2] = {x, y + h};
    out[3] = {x + w, y + h};
}

class SdlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        RenderOptions options;
        options.width = 64;
        options.height = 48;
        options.headless = true;
        std::string error;
        device = SdlRenderer::create(options, &error);
        ASSERT_TRUE(device) << error;
    }
    std::unique_ptr<SdlRenderer> device;
};

TEST_F(SdlRendererTest, QuadsUseBottomLeftOrigin) {
    SurfacePtr frame = device->captureFrame([&] {
        QuadPoint q[4];
        quad(q, 0, 0, 10, 10);
        device->fillQuad(q, SDL_Color{255, 0, 0, 255});
        // This square covers 54 to 64 by 38 to 48, the top right corner of the frame. With y
        // counted downwards both squares would land in other corners and the samples below would
        // find black.
        quad(q, 54, 38, 10, 10);
        device->fillQuad(q, SDL_Color{0, 0, 255, 255});
    });
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->w, 64);
    expectNear(at(frame.get(), 2, 2), {255, 0, 0});
    expectNear(at(frame.get(), 60, 44), {0, 0, 255});
    expectNear(at(frame.get(), 32, 24), {0, 0, 0});
}

TEST_F(SdlRendererTest, TexturesAreScaledFlippedAndFaded) {
    SurfacePtr s = makeSurface(2, 1);
    // The picture is a single row, so its two pixels can be written by index without regard to the
    // pitch.
    auto* px = static_cast<Uint32*>(s->pixels);
    px[0] = 0xffff0000u;  // red left
    px[1] = 0xff00ff00u;  // green right
    TexturePtr t = Texture::create(std::move(s), "two");
    ASSERT_TRUE(t->opaque());
    SurfacePtr frame = device->captureFrame([&] {
        QuadPoint q[4];
        quad(q, 0, 0, 32, 16);
        device->drawTexture(*t, q, SDL_FRect{0, 0, 2, 1}, SDL_Color{255, 255, 255, 255});
        // Mirrored: right edge first.
        quad(q, 64, 20, -32, 16);
        device->drawTexture(*t, q, SDL_FRect{0, 0, 2, 1}, SDL_Color{255, 255, 255, 255});
        // Half faded over black.
        quad(q, 0, 40, 64, 8);
        device->drawTexture(*t, q, SDL_FRect{0, 0, 2, 1}, SDL_Color{255, 255, 255, 128});
    });
    // The samples stay clear of the middle of each quad, where filtering may mix red and green.
    // The mirrored quad spans 32 to 64, so x 36 shows the green right half. In the faded one, red
    // at alpha 128 over black gives 128.
    expectNear(at(frame.get(), 4, 8), {255, 0, 0});
    expectNear(at(frame.get(), 28, 8), {0, 255, 0});
    expectNear(at(frame.get(), 36, 28), {0, 255, 0});
    expectNear(at(frame.get(), 60, 28), {255, 0, 0});
    expectNear(at(frame.get(), 8, 44), {128, 0, 0}, 4);
}

TEST_F(SdlRendererTest, ClipsNestAndIntersect) {
    SurfacePtr frame = device->captureFrame([&] {
        device->pushClip(10, 10, 30, 30);
        device->pushClip(20, 0, 40, 20);  // leaves 20..40 × 10..20
        QuadPoint q[4];
        quad(q, 0, 0, 64, 48);
        device->fillQuad(q, SDL_Color{255, 255, 255, 255});
        device->popClip();
        device->popClip();
    });
    // One point lies in both clips, two only in the first and one only in the second. Just the
    // shared point may be white, which shows that the inner clip narrows the outer one instead of
    // replacing it.
    expectNear(at(frame.get(), 25, 15), {255, 255, 255});
    expectNear(at(frame.get(), 15, 15), {0, 0, 0});
    expectNear(at(frame.get(), 25, 25), {0, 0, 0});
    expectNear(at(frame.get(), 45, 15), {0, 0, 0});
}

TEST_F(SdlRendererTest, LayerBlendsOverTheFrame) {
    SurfacePtr frame = device->captureFrame([&] {
        QuadPoint q[4];
        quad(q, 0, 0, 64, 48);
        device->fillQuad(q, SDL_Color{255, 0, 0, 255});
        // What is filled between beginLayer and endLayer goes to the layer and leaves the red
        // frame as it was until drawLayer. An opacity of 64 out of 255 then keeps 191 of the red
        // and adds 64 of the blue.
        device->beginLayer();
        device->fillQuad(q, SDL_Color{0, 0, 255, 255});
        device->endLayer();
        device->drawLayer(64);
    });
    // A quarter of the blue over the red.
    expectNear(at(frame.get(), 32, 24), {191, 0, 64}, 4);
}

// A scaled picture that stays on screen keeps its scaled copy, also over
// frames that change nothing and so draw nothing.
TEST_F(SdlRendererTest, AScaledPictureKeepsItsCopyOverFramesThatDrawNothing) {
    SurfacePtr pixels = makeSurface(4, 4);
    SDL_FillRect(pixels.get(), nullptr, 0xffff0000u);
    TexturePtr picture = Texture::create(std::move(pixels), "red");
    ASSERT_TRUE(picture);
    // Each call draws the same 4x4 picture at 12x12, so from the second call on the frame has
    // nothing new in it.
    auto frame = [&] {
        device->beginFrame();
        QuadPoint q[4];
        quad(q, 0, 0, 12, 12);
        device->drawTexture(*picture, q, SDL_FRect{0, 0, 4, 4}, SDL_Color{255, 255, 255, 255});
        device->endFrame();
    };
    frame();
    ASSERT_EQ(device->scaledCopyBytes(), std::size_t{12 * 12 * 4});
    const auto drawn = device->stats().frames;
    // Plays kKeptFrames + 2 identical frames, longer than an unused copy is kept. The unchanged
    // frame count proves that none of them was drawn, so the copy has to count as shown without a
    // draw.
    for (unsigned long f = 0; f <= ScaledCopies::kKeptFrames + 1; ++f) frame();
    EXPECT_EQ(device->stats().frames, drawn);
    EXPECT_EQ(device->scaledCopyBytes(), std::size_t{12 * 12 * 4});
}

}  // namespace
}  // namespace engine
