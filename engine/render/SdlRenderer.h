#pragma once
// The drawing device: an SDL window with its renderer (accelerated where a
// GPU draws, else SDL's software renderer: WindowRenderer.h), or, headless, a
// software renderer over an offscreen surface of the frame size (no window,
// no display needed). Drawables hand it quads in frame points — origin at the
// bottom left, y up, as everywhere in the engine — and it turns them into SDL
// calls.
//
// The frame keeps the size it was built for: when the window is resized SDL
// scales the picture and letterboxes it (SDL_RenderSetLogicalSize), and mouse
// coordinates come back in frame points.

#include "engine/core/Renderer.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct RenderOptions {
    int width = 1136;   // the frame, in points
    int height = 640;
    bool headless = false;
    bool fullscreen = false;
    std::string title = "Ebrin";
    // The window's own size (0: the frame's) and, when `placed`, the place
    // of its top-left corner on the desktop. A place that no display shows
    // any more is not used: the window opens centred.
    int windowWidth = 0;
    int windowHeight = 0;
    bool placed = false;
    int x = 0;
    int y = 0;
};

// A point of a quad, in frame points (y up).
struct QuadPoint {
    float x, y;
};

class SdlRenderer : public Renderer {
public:
    // Sets SDL up (video, with the dummy driver when headless) and builds the
    // device. nullptr, with the reason in *error, on failure.
    static std::unique_ptr<SdlRenderer> create(const RenderOptions& options, std::string* error = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool headless() const { return window_ == nullptr; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* sdl() const { return renderer_; }

    void setClearColor(SDL_Color color) { clear_ = color; }

    // The drawables' way to it: the renderer a node draws with, when it is this kind.
    static SdlRenderer* from(Renderer& renderer) { return dynamic_cast<SdlRenderer*>(&renderer); }

    void beginFrame() override;
    void endFrame() override;  // presents (a window) or keeps the pixels (headless)
    void drawSolidRect(const AffineTransform& world, const Size& size, const Color4B& color) override;

    // The corners of the rectangle (0, 0)-(size) under `world`, in the order drawTexture takes.
    static void corners(const AffineTransform& world, const Size& size, QuadPoint out[4]);

    // A textured quad: corners bottom-left, bottom-right, top-left, top-right;
    // texture coordinates in texels [u0, u1] × [v0, v1] (v down, as in the
    // picture); `color` modulates (white and 255 draw the picture as it is).
    void drawTexture(Texture& texture, const QuadPoint* corners, const SDL_FRect& texels, SDL_Color color);
    // A solid quad, blended by the colour's alpha.
    void fillQuad(const QuadPoint corners[4], SDL_Color color);

    // Restricts drawing to a rectangle in frame points (y up) intersected with
    // the current restriction; pop restores the previous one.
    void pushClip(float x, float y, float w, float h);
    void popClip();
    // True when the current restriction is empty: nothing drawn would show.
    bool clippedOut() const;

    // Offscreen drawing, for cross-fades: everything drawn between begin and
    // end goes to a frame-sized layer, which drawLayer then blends over what
    // is below. Layers nest (a capture of a frame that shows a cross-fade).
    void beginLayer();
    void endLayer();
    void drawLayer(Uint8 opacity);  // the layer ended last

    // Draws a frame offscreen with `draw` and returns its pixels (frame size,
    // opaque). Nothing is presented.
    SurfacePtr captureFrame(const std::function<void()>& draw);

    // Counters for tests and benchmarks.
    struct Stats {
        unsigned long frames = 0;      // frames presented
        unsigned long drawCalls = 0;   // quads in the last frame
    };
    const Stats& stats() const { return stats_; }

    // The renderer that drawables use (the last one created and still alive).
    static SdlRenderer* current();

private:
    SdlRenderer() = default;
    SDL_Rect toScreen(float x, float y, float w, float h) const;
    // The pixels between edges in frame points (y up), y down as SDL counts.
    SDL_Rect pixels(float left, float bottom, float right, float top) const;
    void applyClip();
    SDL_Texture* layerTexture(std::size_t depth);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SurfacePtr target_;  // headless frame
    int width_ = 0;
    int height_ = 0;
    SDL_Color clear_{0, 0, 0, 255};
    std::vector<SDL_Rect> clips_;
    std::vector<SDL_Texture*> layers_;   // one per nesting depth, made on first use
    std::size_t depth_ = 0;              // layers begun and not ended
    SDL_Texture* lastLayer_ = nullptr;
    Stats stats_;
    bool videoInit_ = false;
    bool software_ = false;  // SDL's software renderer (headless, or a window without a GPU)
};

}  // namespace engine
