#pragma once
// The drawing device: an SDL window with its renderer (accelerated where a
// GPU draws, else SDL's software renderer: WindowRenderer.h), or, headless, a
// software renderer over an offscreen surface of the frame size (no window,
// no display needed). Drawables hand it quads in frame points — origin at the
// bottom left, y up, as everywhere in the engine.
//
// A frame is recorded, then drawn: what the walk over the scene hands in
// becomes a list of commands (DrawList.h), executed at endFrame. Where the
// device keeps its pixels from one frame to the next (the software renderer,
// headless or on a window), only what differs from the last frame's list is
// drawn again, and on a window only that part is presented: a strip of
// moving comments costs a strip, not a screen. The GPU renderer draws every
// frame whole. Anything that loses the pixels shown (the window resized,
// exposed or shown again, the renderer's targets reset) makes the next frame
// whole.
//
// The frame keeps the size it was built for: when the window is resized SDL
// scales the picture and letterboxes it (SDL_RenderSetLogicalSize), and mouse
// coordinates come back in frame points. A software window drawn at another
// size than the frame's draws the frame into a texture first, scaled as it
// is presented.

#include "engine/core/Renderer.h"
#include "engine/core/Types.h"
#include "engine/render/DamageRegion.h"
#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/ScaledCopies.h"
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

    // The colour under everything; another one shows in the next frame, drawn whole.
    void setClearColor(SDL_Color color);

    // The drawables' way to it: the renderer a node draws with, when it is this kind.
    static SdlRenderer* from(Renderer& renderer) { return dynamic_cast<SdlRenderer*>(&renderer); }

    // A frame: what is drawn between these is recorded, and drawn at endFrame
    // where it differs from the last frame (or whole), then presented.
    void beginFrame() override;
    void endFrame() override;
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
    // The last frame drawn again whole, offscreen: what it shows when nothing
    // of it was kept from the frames before (frame size, opaque).
    SurfacePtr captureLastFrame();
    // The pixels the device shows now (frame size, opaque).
    SurfacePtr readFrame();

    // Whether frames draw only what changed, where the device keeps its
    // pixels (on unless turned off; off, every frame is drawn whole).
    void setPartialRedraw(bool partial) { partialRedraw_ = partial; }
    bool isPartialRedraw() const { return partialRedraw_; }
    // The pixels shown are lost or unknown: the next frame is drawn whole.
    void redrawWhole() { wholeNext_ = true; }

    // Counters for tests and benchmarks.
    struct Stats {
        unsigned long frames = 0;         // frames presented (a frame in which nothing changed is not)
        unsigned long partialFrames = 0;  // of which drawn and presented in part
        unsigned long drawCalls = 0;      // commands drawn in the last frame presented
        unsigned long redrawnPixels = 0;  // pixels the last frame presented drew again
    };
    const Stats& stats() const { return stats_; }
    // The scaled pictures kept ready (ScaledCopies.h): bytes and count.
    std::size_t scaledCopyBytes() const { return copies_ ? copies_->bytes() : 0; }

    // The renderer that drawables use (the last one created and still alive).
    static SdlRenderer* current();

private:
    SdlRenderer() = default;
    static int SDLCALL watchEvents(void* self, SDL_Event* event);
    SDL_Rect toScreen(float x, float y, float w, float h) const;
    // The pixels between edges in frame points (y up), y down as SDL counts.
    SDL_Rect pixels(float left, float bottom, float right, float top) const;
    // Every pixel a quad's corners reach, y down.
    SDL_Rect bounds(const QuadPoint c[4]) const;
    SDL_Rect frameRect() const { return SDL_Rect{0, 0, width_, height_}; }
    DrawCommand& record(DrawCommand::Kind kind);
    // Whether the pixels drawn stay until the next frame (software drawing).
    bool keepsPixels() const;
    // Where frames are drawn: nullptr for the window or the headless surface,
    // or the frame-sized texture of a software window of another size.
    SDL_Texture* frameTarget();
    void setTarget(SDL_Texture* target);
    // Makes the scaled copies that drawing `list` within `damage` needs, and
    // keeps those of the rest.
    void prepareCopies(const DrawList& list, const DamageRegion& damage);
    // Draws the commands of `list` that touch `area`, clipped to it, over a
    // cleared `area` of `base` (the target the list draws to).
    void execute(const DrawList& list, const SDL_Rect& area, SDL_Texture* base);
    void drawPicture(const DrawCommand& c);
    void drawFill(const DrawCommand& c);
    void present(SDL_Texture* base);
    // The whole of `list` drawn into an offscreen frame and read back.
    SurfacePtr drawOffscreen(const DrawList& list);
    SDL_Texture* layerTexture(std::size_t depth);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SurfacePtr target_;  // headless frame
    int width_ = 0;
    int height_ = 0;
    SDL_Color clear_{0, 0, 0, 255};
    bool videoInit_ = false;
    bool software_ = false;  // SDL's software renderer (headless, or a window without a GPU)
    bool watching_ = false;

    // Recording.
    DrawList current_;            // the frame being recorded
    DrawList previous_;           // the last frame drawn: what the device shows
    std::vector<SDL_Rect> clips_;
    std::size_t openLayers_ = 0;  // layers begun and not ended
    bool partialRedraw_ = true;
    bool wholeNext_ = true;
    bool targetsLost_ = false;
    DamageRegion damage_;

    // Drawing.
    std::vector<SDL_Texture*> layers_;  // one per nesting depth, made on first use
    std::size_t depth_ = 0;             // layers begun and not ended while drawing
    SDL_Texture* lastLayer_ = nullptr;
    SDL_Texture* frameTexture_ = nullptr;
    SDL_Texture* capture_ = nullptr;
    std::unique_ptr<ScaledCopies> copies_;  // software drawing only
    Stats stats_;
};

}  // namespace engine
