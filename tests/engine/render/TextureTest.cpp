// Decoding pictures from files and bytes, the texture cache and alpha masks.
#include "engine/render/TextureCache.h"

#include <gtest/gtest.h>

#include "engine/render/SdlRenderer.h"
#include "engine/testing/DrawnEngineTest.h"
#include "engine/testing/EngineTest.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace engine {
namespace {

const std::string kFixtures = std::string(EBRIN_TEST_FIXTURES) + "/render/";

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
}

TEST(Texture, WebpFromBytesKeepsColoursAndAlpha) {
    const std::vector<char> bytes = readAll(kFixtures + "two_halves.webp");
    ASSERT_FALSE(bytes.empty());
    TexturePtr texture = TextureCache::fromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 8);
    EXPECT_EQ(texture->height(), 4);
    EXPECT_FALSE(texture->opaque());
    EXPECT_EQ(pixelAt(texture->surface(), 1, 1), 0xffff0000u);  // opaque red
    EXPECT_EQ(pixelAt(texture->surface(), 6, 2), 0x800000ffu);  // half-transparent blue
}

// Once the renderer holds a file's picture, the decoded copy goes (a picture
// would cost its memory twice) and comes back from the file when asked for,
// also for the next renderer. Pictures made in memory keep theirs.
TEST(Texture, AFilePictureLetsItsPixelsGoOnceTheRendererHasThem) {
    std::string error;
    std::unique_ptr<SdlRenderer> device = testing::createHeadlessRenderer(&error);
    ASSERT_TRUE(device) << error;
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    TexturePtr file = cache.addImage(kFixtures + "two_halves.webp");
    const std::vector<char> bytes = readAll(kFixtures + "two_halves.webp");
    TexturePtr memory = TextureCache::fromBytes(bytes.data(), bytes.size());
    ASSERT_TRUE(file && memory);
    ASSERT_TRUE(file->sdlTexture(device->sdl()));
    ASSERT_TRUE(memory->sdlTexture(device->sdl()));
    EXPECT_FALSE(file->holdsPixels());
    EXPECT_TRUE(memory->holdsPixels());
    EXPECT_EQ(file->bytes(), 8u * 4u * 4u);

    ASSERT_TRUE(file->surface());
    EXPECT_EQ(pixelAt(file->surface(), 6, 2), 0x800000ffu);
    EXPECT_FALSE(file->alphaMask(0.6f).empty());

    device.reset();
    device = testing::createHeadlessRenderer(&error);
    ASSERT_TRUE(device) << error;
    SurfacePtr frame = device->captureFrame([&] {
        QuadPoint q[4];
        SdlRenderer::corners(AffineTransform::identity(), Size(8, 4), q);
        device->drawTexture(*file, q, SDL_FRect{0, 0, 8, 4}, SDL_Color{255, 255, 255, 255});
    });
    ASSERT_TRUE(frame);
    // The opaque red half, at the top left of the picture drawn at the bottom left of the frame.
    EXPECT_EQ(pixelAt(frame.get(), 1, frame->h - 3) & 0xffffffu, 0xff0000u);
    EXPECT_FALSE(file->holdsPixels());
    cache.removeAllTextures();
}

TEST(Texture, UndecodableBytesGiveNoTexture) {
    const char junk[] = "certainly not a picture";
    EXPECT_EQ(TextureCache::fromBytes(junk, sizeof junk), nullptr);
    EXPECT_EQ(TextureCache::fromBytes(nullptr, 0), nullptr);
}

TEST(TextureCacheTest, LoadsEachPathOnceAndForgetsUnusedOnes) {
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    const std::size_t before = cache.loadCount();
    TexturePtr a = cache.addImage(kFixtures + "two_halves.webp");
    TexturePtr b = cache.addImage(kFixtures + "two_halves.webp");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache.loadCount(), before + 1);
    EXPECT_EQ(cache.addImage(kFixtures + "missing.webp"), nullptr);

    a.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey(kFixtures + "two_halves.webp"), b);  // still shown by someone
    b.reset();
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey(kFixtures + "two_halves.webp"), nullptr);
}

TEST(TextureCacheTest, PicturesNothingShowsAreKeptWithinABudgetOldestFirst) {
    testing::TemporaryFolder folder;
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(folder.file("picture" + std::to_string(i) + ".png"));
        ASSERT_EQ(savePng(makeSurface(100, 100).get(), paths.back()), "");
    }
    TextureCache& cache = TextureCache::getInstance();
    cache.removeAllTextures();
    cache.setUnusedBudget(2 * 100 * 100 * 4);  // two of them
    const auto kept = [&](int i) { return cache.getTextureForKey(paths[i]) != nullptr; };

    TexturePtr shown = cache.addImage(paths[0]);
    for (int i = 1; i <= 4; ++i) cache.addImage(paths[i]);  // each one shown and gone at once
    EXPECT_TRUE(kept(0));  // still shown, whatever the budget
    EXPECT_FALSE(kept(1));
    EXPECT_TRUE(kept(2) && kept(3) && kept(4));

    cache.addImage(paths[2]);  // asked for again: now the latest
    cache.addImage(paths[5]);
    EXPECT_TRUE(kept(2));
    EXPECT_FALSE(kept(3));
    EXPECT_TRUE(kept(0) && kept(4) && kept(5));

    cache.setUnusedBudget(TextureCache::kDefaultUnusedBudget);
    cache.removeAllTextures();
}

TEST(Texture, AlphaMaskMergesRowsIntoRectangles) {
    // A 10 × 6 picture: a solid bar in rows 1-4, columns 2-8, plus a faint
    // row above it that only a low threshold lets through.
    SurfacePtr s = makeSurface(10, 6);
    auto put = [&](int x, int y, Uint32 argb) {
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = argb;
    };
    for (int y = 1; y <= 4; ++y)
        for (int x = 2; x <= 8; ++x) put(x, y, 0xc8ffffffu);
    for (int x = 3; x <= 5; ++x) put(x, 0, 0x40ffffffu);
    TexturePtr t = Texture::create(std::move(s), "bar");
    ASSERT_TRUE(t);

    const auto& strict = t->alphaMask(0.5f);
    ASSERT_EQ(strict.size(), 1u);
    EXPECT_EQ(strict[0].x, 2);
    EXPECT_EQ(strict[0].y, 1);
    EXPECT_EQ(strict[0].w, 7);
    EXPECT_EQ(strict[0].h, 4);

    const auto& loose = t->alphaMask(0.1f);
    ASSERT_EQ(loose.size(), 2u);
    int area = 0;
    for (const auto& r : loose) area += r.w * r.h;
    EXPECT_EQ(area, 7 * 4 + 3);
}

}  // namespace
}  // namespace engine
