// The renderer a window gets. The window cases need an X display: they run
// on a virtual one (ctest -R engine.window); elsewhere they are skipped.
#include "engine/render/WindowRenderer.h"

#include "engine/render/SdlRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace engine {
namespace {

bool onADisplay() { return std::getenv("EBRIN_TEST_WINDOW") != nullptr; }

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// A window for a 64 x 48 frame, as the device opens one.
std::unique_ptr<SdlRenderer> openWindow(std::string* error) {
    RenderOptions options;
    options.width = 64;
    options.height = 48;
    return SdlRenderer::create(options, error);
}

struct ScopedHint {
    explicit ScopedHint(const char* name, const char* value) : name(name) { SDL_SetHint(name, value); }
    ~ScopedHint() { SDL_ResetHint(name); }
    const char* name;
};

TEST(WindowRendererTest, TheRendererTheUserNamesIsTaken) {
    {
        ScopedHint hint(SDL_HINT_RENDER_DRIVER, "software");
        EXPECT_EQ(chooseWindowDrawing(), WindowDrawing::Software);
    }
    {
        ScopedHint hint(SDL_HINT_RENDER_DRIVER, "opengl");
        EXPECT_EQ(chooseWindowDrawing(), WindowDrawing::AsAsked);
    }
}

// A virtual display has no GPU: the window draws in SDL's software renderer,
// its frames reach the window, and no GL stack is loaded for it.
TEST(WindowRendererTest, AWindowWithoutAGpuDrawsInSoftware) {
    if (!onADisplay()) GTEST_SKIP() << "needs an X display (ctest -R engine.window)";
    std::string error;
    std::unique_ptr<SdlRenderer> device = openWindow(&error);
    ASSERT_TRUE(device) << error;
    ASSERT_FALSE(device->headless());
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(device->sdl(), &info), 0);
    EXPECT_STREQ(info.name, "software");
    // With a GPU device the accelerated renderer is tried first (and found
    // to run on the CPU here): only without one is no GL loaded at all.
    if (access("/dev/dri", F_OK) != 0) {
        EXPECT_FALSE(mapped("libLLVM"));
        EXPECT_FALSE(mapped("swrast_dri"));
    }

    device->beginFrame();
    QuadPoint q[4];
    SdlRenderer::corners(AffineTransform::identity(), Size(64, 48), q);
    device->fillQuad(q, SDL_Color{255, 0, 0, 255});
    device->endFrame();
    Uint32 pixel = 0;
    SDL_Rect middle{32, 24, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(device->sdl(), &middle, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    EXPECT_EQ(pixel & 0xffffffu, 0xff0000u);
    EXPECT_EQ(device->stats().frames, 1u);
}

Uint32 pixelAt(SDL_Surface* frame, int x, int yDown) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) + yDown * frame->pitch)[x] & 0xffffffu;
}

// On a window a small change is drawn and presented alone; once the window
// has another size (its pixels lost, the frame scaled to it) the next frame
// is drawn whole, and partial frames go on from there.
TEST(WindowRendererTest, ASmallChangeIsPresentedAloneUntilTheWindowChanges) {
    if (!onADisplay()) GTEST_SKIP() << "needs an X display (ctest -R engine.window)";
    std::string error;
    std::unique_ptr<SdlRenderer> device = openWindow(&error);
    ASSERT_TRUE(device) << error;
    auto frame = [&](float squareX) {
        SDL_PumpEvents();
        device->beginFrame();
        QuadPoint q[4];
        SdlRenderer::corners(AffineTransform::identity(), Size(64, 48), q);
        device->fillQuad(q, SDL_Color{255, 0, 0, 255});
        SdlRenderer::corners(AffineTransform::translation(squareX, 10), Size(10, 10), q);
        device->fillQuad(q, SDL_Color{0, 0, 255, 255});
        device->endFrame();
    };
    frame(5);
    EXPECT_EQ(device->stats().partialFrames, 0u);
    frame(30);
    EXPECT_EQ(device->stats().partialFrames, 1u);
    EXPECT_EQ(device->stats().redrawnPixels, 200u);  // where it was, where it is
    SurfacePtr shown = device->readFrame();
    ASSERT_TRUE(shown);
    EXPECT_EQ(pixelAt(shown.get(), 7, 33), 0xff0000u);
    EXPECT_EQ(pixelAt(shown.get(), 32, 33), 0x0000ffu);

    SDL_SetWindowSize(device->window(), 128, 96);
    SDL_Delay(50);
    frame(40);
    EXPECT_EQ(device->stats().partialFrames, 1u);
    frame(20);
    EXPECT_EQ(device->stats().partialFrames, 2u);
    shown = device->readFrame();
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->w, 64);
    EXPECT_EQ(pixelAt(shown.get(), 42, 33), 0xff0000u);
    EXPECT_EQ(pixelAt(shown.get(), 22, 33), 0x0000ffu);
}

// Where an accelerated renderer is made on such a display anyway, its GL is
// recognised as one that runs on the CPU; SDL's own software renderer is not.
TEST(WindowRendererTest, AGlThatRunsOnTheCpuIsRecognised) {
    if (!onADisplay()) GTEST_SKIP() << "needs an X display (ctest -R engine.window)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("gl", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    SDL_Renderer* gl = nullptr;
    {
        ScopedHint hint(SDL_HINT_RENDER_DRIVER, "opengl");
        gl = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    }
    if (gl) {
        EXPECT_TRUE(rasterisesOnCpu(gl));
        SDL_DestroyRenderer(gl);
    }
    SDL_DestroyWindow(window);
    window = SDL_CreateWindow("software", 0, 0, 32, 32, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(window) << SDL_GetError();
    prepareSoftwareWindow();
    SDL_Renderer* software = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(software) << SDL_GetError();
    EXPECT_FALSE(rasterisesOnCpu(software));
    SDL_DestroyRenderer(software);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!gl) GTEST_SKIP() << "no GL on this display: " << SDL_GetError();
}

}  // namespace
}  // namespace engine
