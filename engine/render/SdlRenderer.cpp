/*
 * Turns quads handed over in y-up frame points into a list of commands, and at the end of a frame
 * draws that list through SDL. Between beginFrame and endFrame the draw calls only append to
 * current_, each command carrying its clip and the pixels it may touch. endFrame compares current_
 * with previous_ to find the damaged rectangles, replays the list once for each of them, presents
 * the result and swaps the lists. Captures run the same replay into a separate texture. The event
 * watch and the setters share wholeNext_ with endFrame, which forces a complete redraw when the
 * old pixels can't be relied on.
 */
#include "engine/render/SdlRenderer.h"

#include "engine/core/Log.h"
#include "engine/render/WindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

SdlRenderer* gCurrent = nullptr;

// Whether a quad (bottom-left, bottom-right, top-left, top-right) has its
// edges along the axes: everything but skewed nodes.
bool upright(const QuadPoint c[4]) {
    // The comparison is exact, so a corner off by a rounding error takes the slower vertex path. A
    // quad turned by 90 degrees fails too, since its bottom edge runs along y, while one turned by
    // 180 degrees passes.
    return c[0].y == c[1].y && c[0].x == c[2].x && c[2].y == c[3].y && c[1].x == c[3].x;
}

// Whether a display shows the middle of the title bar, where a window is grabbed to move it.
bool onSomeDisplay(const SDL_Rect& window) {
    // A 1136 wide window at (100, 50) is tested at the point (668, 58); a window whose other parts
    // are visible still fails if that point lies on no display.
    const SDL_Point grip{window.x + window.w / 2, window.y + 8};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&grip, &bounds)) return true;
    }
    return false;
}

}  // namespace

SdlRenderer* SdlRenderer::current() { return gCurrent; }

std::unique_ptr<SdlRenderer> SdlRenderer::create(const RenderOptions& options, std::string* error) {
    // The message is built before r goes out of scope, so SDL_GetError is read before the
    // destructor makes further SDL calls.
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlRenderer> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0) {
        if (error) *error = "frame size must be positive";
        return nullptr;
    }
    // From here on a failed step just returns: the destructor runs on the half-built object, and
    // its null and flag checks release only what was made.
    std::unique_ptr<SdlRenderer> r(new SdlRenderer);
    r->width_ = options.width;
    r->height_ = options.height;

    if (options.headless) {
        // Headless drawing never needs a display; the dummy driver keeps SDL's
        // event and timer parts working without one.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
    // Set only after success, so that the destructor's SDL_QuitSubSystem balances exactly one
    // SDL_InitSubSystem.
    r->videoInit_ = true;

    if (options.headless) {
        r->target_ = makeSurface(options.width, options.height);
        if (!r->target_) return fail("cannot make the frame surface");
        SDL_SetSurfaceBlendMode(r->target_.get(), SDL_BLENDMODE_NONE);
        // The renderer draws straight into target_, which therefore has to outlive it; the
        // destructor releases them in that order.
        r->renderer_ = SDL_CreateSoftwareRenderer(r->target_.get());
        if (!r->renderer_) return fail("cannot make the software renderer");
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const int w = options.windowWidth > 0 ? options.windowWidth : options.width;
        const int h = options.windowHeight > 0 ? options.windowHeight : options.height;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        // The size tested is the one the window will really get, after zero sizes have been
        // replaced by the frame's.
        if (options.placed && onSomeDisplay(SDL_Rect{options.x, options.y, w, h})) {
            x = options.x;
            y = options.y;
        }
        r->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
        if (!r->window_) return fail("cannot open a window");
        // Software skips the GPU attempt altogether, and Accelerated is given up again if its
        // renderer turns out to rasterise on the CPU. Resetting renderer_ to null sends that case,
        // like a failed creation, into the software fallback below.
        const WindowDrawing drawing = chooseWindowDrawing();
        if (drawing != WindowDrawing::Software) {
            r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
            if (drawing == WindowDrawing::Accelerated && rasterisesOnCpu(r->renderer_)) {
                logDebug("SdlRenderer::create: the GL runs on the CPU; drawing in software");
                SDL_DestroyRenderer(r->renderer_);
                r->renderer_ = nullptr;
            }
        } else {
            logDebug("SdlRenderer::create: no GPU; drawing in software");
        }
        if (!r->renderer_) {
            prepareSoftwareWindow();
            r->renderer_ = SDL_CreateRenderer(r->window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
        }
        if (!r->renderer_) return fail("cannot make a renderer for the window");
        // Letterboxing keeps the layout as built.
        SDL_RenderSetLogicalSize(r->renderer_, options.width, options.height);
    }
    SDL_SetRenderDrawBlendMode(r->renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // Asked of SDL rather than taken from the branch above, so it also covers the headless
    // renderer. It decides whether pixels are kept between frames, whether scaled copies exist and
    // how upright pictures are drawn; if the query fails, frames are drawn whole.
    r->software_ = SDL_GetRendererInfo(r->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (r->software_) r->copies_ = std::make_unique<ScaledCopies>(r->renderer_);
    r->damage_.reset(r->frameRect());
    if (r->window_) {
        // SDL keeps this raw pointer. Returning the unique_ptr moves ownership but not the object,
        // so it stays valid until the destructor removes the watch.
        SDL_AddEventWatch(&SdlRenderer::watchEvents, r.get());
        r->watching_ = true;
    }
    // Scaled pictures are filtered (applies to textures made from now on).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    gCurrent = r.get();
    return r;
}

SdlRenderer::~SdlRenderer() {
    // A newer renderer may have taken the place already; destroying the older one must not
    // unregister it.
    if (gCurrent == this) gCurrent = nullptr;
    if (watching_) SDL_DelEventWatch(&SdlRenderer::watchEvents, this);
    // The pictures the lists hold may free their textures: while the renderer lives.
    current_.clear();
    previous_.clear();
    copies_.reset();
    for (SDL_Texture* layer : layers_)
        if (layer) SDL_DestroyTexture(layer);
    if (frameTexture_) SDL_DestroyTexture(frameTexture_);
    if (capture_) SDL_DestroyTexture(capture_);
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        Texture::rendererDestroyed(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
    target_.reset();
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SDLCALL SdlRenderer::watchEvents(void* self, SDL_Event* event) {
    // Called as SDL queues events, on the thread that pumps them (the main one).
    auto* r = static_cast<SdlRenderer*>(self);
    // Target textures have lost their content. The flags are only noted here and acted on in
    // endFrame, which also empties the scaled copies.
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
        r->wholeNext_ = true;
        r->targetsLost_ = true;
    } else if (event->type == SDL_WINDOWEVENT && r->window_ && event->window.windowID == SDL_GetWindowID(r->window_)) {
        switch (event->window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            r->wholeNext_ = true;
            break;
        default:
            break;
        }
    }
    return 0;
}

void SdlRenderer::setClearColor(SDL_Color color) {
    // The clear colour is not a command, so comparing the two lists would never notice that it
    // changed; the flag makes the next frame whole instead.
    if (color.r != clear_.r || color.g != clear_.g || color.b != clear_.b || color.a != clear_.a) wholeNext_ = true;
    clear_ = color;
}

// --- Recording ----------------------------------------------------------------------

void SdlRenderer::beginFrame() {
    // Drops whatever an unfinished recording left behind, including clips that were never popped.
    // previous_ stays, as the next endFrame compares against it.
    current_.clear();
    clips_.clear();
    openLayers_ = 0;
}

// Appends a command with the state shared by every kind. The clip on top of the stack is already
// cut to those below it, so one rectangle is enough. The area starts as the whole frame, which
// layer begin and end commands keep, while the other kinds narrow it afterwards.
DrawCommand& SdlRenderer::record(DrawCommand::Kind kind) {
    DrawCommand& c = current_.emplace_back();
    c.kind = kind;
    c.clipped = !clips_.empty();
    if (c.clipped) c.clip = clips_.back();
    c.area = frameRect();
    return c;
}

void SdlRenderer::corners(const AffineTransform& world, const Size& size, QuadPoint out[4]) {
    const Vec2 p[4] = {world.apply(Vec2(0, 0)), world.apply(Vec2(size.width, 0)), world.apply(Vec2(0, size.height)),
                       world.apply(Vec2(size.width, size.height))};
    for (int i = 0; i < 4; ++i) out[i] = QuadPoint{p[i].x, p[i].y};
}

void SdlRenderer::drawSolidRect(const AffineTransform& world, const Size& size, const Color4B& color) {
    QuadPoint q[4];
    corners(world, size, q);
    fillQuad(q, SDL_Color{color.r, color.g, color.b, color.a});
}

SDL_Rect SdlRenderer::toScreen(float x, float y, float w, float h) const { return pixels(x, y, x + w, y + h); }

SDL_Rect SdlRenderer::pixels(float left, float bottom, float right, float top) const {
    // Each edge is rounded on its own: pictures that share an edge share the
    // pixel boundary, whatever their sizes, so neither a gap nor an overlap
    // opens between them.
    const int l = static_cast<int>(std::lround(left));
    const int r = static_cast<int>(std::lround(right));
    const int t = static_cast<int>(std::lround(height_ - top));
    const int b = static_cast<int>(std::lround(height_ - bottom));
    return SDL_Rect{l, t, std::max(0, r - l), std::max(0, b - t)};
}

namespace {

// The part of a command's box (the pixels it may touch) within its clip.
SDL_Rect areaOf(const DrawCommand& c, SDL_Rect box) {
    // A command wholly outside its clip gets an empty area; it stays in the list but touches no
    // damaged rectangle.
    SDL_Rect out{0, 0, 0, 0};
    if (c.clipped && !SDL_IntersectRect(&box, &c.clip, &out)) return SDL_Rect{0, 0, 0, 0};
    return c.clipped ? out : box;
}

}  // namespace

void SdlRenderer::drawTexture(Texture& texture, const QuadPoint* c, const SDL_FRect& t, SDL_Color color) {
    if (color.a == 0 || clippedOut()) return;
    // The command outlives this call, in current_ and then in previous_, so it must share
    // ownership of the texture. A texture that no shared pointer owns can't be held and is not
    // drawn.
    TexturePtr held = texture.weak_from_this().lock();
    if (!held) return;
    float u0 = t.x, u1 = t.x + t.w, v0 = t.y, v1 = t.y + t.h;
    // A mirrored quad is kept as an upright one with mirrored texture
    // coordinates: SDL's software renderer turns upright quads into plain
    // copies and loses a mirroring done by the corners.
    QuadPoint q[4] = {c[0], c[1], c[2], c[3]};
    // Corners and texture coordinates are swapped together, so the picture looks the same. A
    // mirrored quad showing texels 0 to 32 ends up with u0 = 32 and u1 = 0, stored as x = 32 and w
    // = -32; texelsOf later reads the negative width as a horizontal flip.
    if (q[1].x < q[0].x) {
        std::swap(q[0], q[1]);
        std::swap(q[2], q[3]);
        std::swap(u0, u1);
    }
    if (q[2].y < q[0].y) {
        std::swap(q[0], q[2]);
        std::swap(q[1], q[3]);
        std::swap(v0, v1);
    }
    DrawCommand& cmd = record(DrawCommand::Kind::Picture);
    cmd.texture = std::move(held);
    std::copy(q, q + 4, cmd.corners);
    cmd.texels = SDL_FRect{u0, v0, u1 - u0, v1 - v0};
    cmd.color = color;
    // Uses the same rounding as drawPicture, so the recorded area matches the pixels written. If
    // the two differed, a partial redraw could leave stale pixels at the edges.
    cmd.area = areaOf(cmd, upright(q) ? pixels(q[0].x, q[0].y, q[1].x, q[2].y) : bounds(q));
}

void SdlRenderer::fillQuad(const QuadPoint c[4], SDL_Color color) {
    if (color.a == 0 || clippedOut()) return;
    DrawCommand& cmd = record(DrawCommand::Kind::Fill);
    std::copy(c, c + 4, cmd.corners);
    cmd.color = color;
    // Unlike pictures, fills keep their corners as they came, so a mirrored quad needs min and max
    // here, just as in drawFill.
    cmd.area = areaOf(cmd, upright(c) ? pixels(std::min(c[0].x, c[1].x), std::min(c[0].y, c[2].y),
                                               std::max(c[0].x, c[1].x), std::max(c[0].y, c[2].y))
                                      : bounds(c));
}

SDL_Rect SdlRenderer::bounds(const QuadPoint c[4]) const {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x);
        x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y);
        y1 = std::max(y1, c[i].y);
    }
    const int l = static_cast<int>(std::floor(x0)), r = static_cast<int>(std::ceil(x1));
    const int t = static_cast<int>(std::floor(height_ - y1)), b = static_cast<int>(std::ceil(height_ - y0));
    return SDL_Rect{l, t, r - l, b - t};
}

// Each entry lies within the one below it. An intersection that is empty is still pushed, as a
// zero rectangle, so that the matching popClip removes this entry and not its parent's.
void SdlRenderer::pushClip(float x, float y, float w, float h) {
    SDL_Rect r = toScreen(x, y, w, h);
    if (!clips_.empty()) {
        SDL_Rect both{0, 0, 0, 0};
        if (!SDL_IntersectRect(&r, &clips_.back(), &both)) both = SDL_Rect{0, 0, 0, 0};
        r = both;
    }
    clips_.push_back(r);
}

void SdlRenderer::popClip() {
    // A pop without a push is ignored, leaving drawing unrestricted.
    if (!clips_.empty()) clips_.pop_back();
}

bool SdlRenderer::clippedOut() const { return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0); }

void SdlRenderer::beginLayer() {
    ++openLayers_;
    record(DrawCommand::Kind::BeginLayer);
}

void SdlRenderer::endLayer() {
    // An end without a begin is not recorded, so each EndLayer in a list has its BeginLayer before
    // it.
    if (openLayers_ == 0) return;
    --openLayers_;
    record(DrawCommand::Kind::EndLayer);
}

void SdlRenderer::drawLayer(Uint8 opacity) {
    if (opacity == 0) return;
    DrawCommand& cmd = record(DrawCommand::Kind::Layer);
    // The opacity travels in the alpha of the command's colour; execute reads only that part for a
    // layer.
    cmd.color = SDL_Color{255, 255, 255, opacity};
    cmd.area = areaOf(cmd, frameRect());
}

// --- Drawing ------------------------------------------------------------------------

bool SdlRenderer::keepsPixels() const { return software_; }

SDL_Texture* SdlRenderer::frameTarget() {
    // nullptr means drawing straight to the window or the headless surface. The texture is needed
    // only by a software window whose output size differs from the frame's, for instance a
    // 1136x640 frame in a 1600x900 window.
    if (!window_ || !software_) return nullptr;
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outputWidth, &outputHeight);
    if (outputWidth == width_ && outputHeight == height_) return nullptr;
    if (!frameTexture_) {
        frameTexture_ = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!frameTexture_) {
            logError("SdlRenderer::frameTarget: no frame texture: %s", SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(frameTexture_, SDL_BLENDMODE_NONE);
        // A new texture holds none of the last frame. endFrame calls this before it tests
        // wholeNext_, so the frame now being finished is already drawn whole.
        wholeNext_ = true;
    }
    return frameTexture_;
}

void SdlRenderer::setTarget(SDL_Texture* target) {
    SDL_SetRenderTarget(renderer_, target);
    // Back on the window, the frame is letterboxed again.
    if (!target && window_) SDL_RenderSetLogicalSize(renderer_, width_, height_);
}

void SdlRenderer::endFrame() {
    while (openLayers_ > 0) endLayer();
    if (targetsLost_) {
        targetsLost_ = false;
        if (copies_) copies_->clear();
    }
    // Has to come before the damage is worked out, since making the frame texture can set
    // wholeNext_.
    SDL_Texture* base = frameTarget();
    damage_.reset(frameRect());
    if (!partialRedraw_ || !keepsPixels() || wholeNext_)
        damage_.addWholeFrame();
    else
        addChanges(previous_, current_, damage_);
    // With no damage nothing is drawn, presented or counted, and the pixels already shown stay.
    // wholeNext_ can't be set in that case, because it would have damaged the whole frame.
    if (!damage_.empty()) {
        prepareCopies(current_, damage_);
        setTarget(base);
        stats_.drawCalls = 0;
        // The whole list is replayed in order for each rectangle, so overlapping and translucent
        // commands are built up again from the clear colour. A command touching two rectangles is
        // drawn twice and adds two to drawCalls.
        for (const SDL_Rect& area : damage_.rects()) execute(current_, area, base);
        present(base);
        ++stats_.frames;
        if (!damage_.coversFrame()) ++stats_.partialFrames;
        stats_.redrawnPixels = static_cast<unsigned long>(damage_.area());
        wholeNext_ = false;
        // Only a drawn frame marks the copies it shows: one that draws nothing must not age them.
        if (copies_) copies_->endFrame();
    }
    // The recorded list becomes the one to compare with next time, even if nothing was drawn. Its
    // commands keep their textures alive until they are replaced.
    previous_.swap(current_);
    current_.clear();
}

void SdlRenderer::present(SDL_Texture* base) {
    if (!window_) {
        // The headless surface holds the frame once the queued drawing is done.
        SDL_RenderFlush(renderer_);
        return;
    }
    // The frame is scaled from its texture, so the window is presented whole even when only part
    // of the texture was redrawn. The clear also paints the letterbox bars around it.
    if (base) {
        setTarget(nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
        SDL_RenderClear(renderer_);
        SDL_Rect whole = frameRect();
        SDL_RenderCopy(renderer_, base, nullptr, &whole);
        SDL_RenderPresent(renderer_);
        return;
    }
    if (software_ && !damage_.coversFrame()) {
        // Only the part drawn again goes to the screen.
        SDL_RenderFlush(renderer_);
        const std::vector<SDL_Rect>& rects = damage_.rects();
        // On failure control falls through to the full present below.
        if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) == 0) return;
        logDebug("SdlRenderer::present: %s; presenting the whole frame", SDL_GetError());
    }
    SDL_RenderPresent(renderer_);
}

namespace {

// The part of the texels a picture shows, in whole texels, and its mirroring.
void texelsOf(const DrawCommand& c, SDL_Rect* src, int* flip) {
    const SDL_FRect& t = c.texels;
    // Negative sizes are put in order first: x = 32 with w = -32 gives texels 0 to 32 and a
    // horizontal flip, undoing what drawTexture stored.
    const float x0 = std::fmin(t.x, t.x + t.w), x1 = std::fmax(t.x, t.x + t.w);
    const float y0 = std::fmin(t.y, t.y + t.h), y1 = std::fmax(t.y, t.y + t.h);
    const int l = static_cast<int>(std::lround(x0)), r = static_cast<int>(std::lround(x1));
    const int top = static_cast<int>(std::lround(y0)), b = static_cast<int>(std::lround(y1));
    *src = SDL_Rect{l, top, r - l, b - top};
    *flip = (t.w < 0 ? SDL_FLIP_HORIZONTAL : 0) | (t.h < 0 ? SDL_FLIP_VERTICAL : 0);
}

// The scaled copy an upright picture drawn at `dst` is drawn from: false
// when it is drawn at its own size, unmirrored, and needs none.
bool copyKeyOf(const DrawCommand& c, const SDL_Rect& dst, ScaledCopies::Key* key) {
    // The key is filled in even when the answer is false, because drawPicture uses its texels and
    // flip either way. A 64x64 source drawn at 32x32 needs a copy; drawn unmirrored at 64x64 it
    // does not.
    texelsOf(c, &key->texels, &key->flip);
    key->texture = c.texture.get();
    key->width = dst.w;
    key->height = dst.h;
    return key->flip != SDL_FLIP_NONE || key->texels.w != dst.w || key->texels.h != dst.h;
}

bool touches(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

// A frame read back is opaque whatever the drawing left in the alpha channel.
SurfacePtr opaque(SurfacePtr s) {
    SDL_LockSurface(s.get());
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by pitch in bytes, as a surface may pad them. The mask requires 32-bit
        // pixels with alpha in the top byte: 0x80112233 becomes 0xff112233.
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) row[x] |= 0xff000000u;
    }
    SDL_UnlockSurface(s.get());
    return s;
}

}  // namespace

// Runs before execute, because drawPicture only looks copies up and never makes them. Pictures
// outside the damage are merely reported as shown: they are still on the screen, though nothing
// draws them this time.
void SdlRenderer::prepareCopies(const DrawList& list, const DamageRegion& damage) {
    if (!copies_) return;
    for (const DrawCommand& c : list) {
        if (c.kind != DrawCommand::Kind::Picture || !upright(c.corners) || c.area.w <= 0) continue;
        ScaledCopies::Key key;
        if (!copyKeyOf(c, pixels(c.corners[0].x, c.corners[0].y, c.corners[1].x, c.corners[2].y), &key)) continue;
        const std::vector<SDL_Rect>& areas = damage.rects();
        if (std::any_of(areas.begin(), areas.end(), [&](const SDL_Rect& area) { return touches(c.area, area); }))
            copies_->make(key, c.texture);
        else
            copies_->shown(key);
    }
}

void SdlRenderer::execute(const DrawList& list, const SDL_Rect& area, SDL_Texture* base) {
    const SDL_Rect whole = frameRect();
    // The two cases differ because SDL_RenderClear ignores the clip rectangle: used for a partial
    // redraw, it would wipe the pixels meant to be kept. There the area is filled as a rectangle
    // instead.
    const bool all = area.x == 0 && area.y == 0 && area.w == whole.w && area.h == whole.h;
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
    if (all) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_RenderClear(renderer_);
    } else {
        SDL_RenderSetClipRect(renderer_, &area);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, &area);
    }
    depth_ = 0;
    lastLayer_ = nullptr;
    SDL_Rect current = area;
    // Skips setting a clip that is already in force. current must therefore follow each change
    // made outside this lambda.
    auto restrictTo = [&](const SDL_Rect& clip) {
        if (SDL_RectEquals(&clip, &current)) return;
        SDL_RenderSetClipRect(renderer_, &clip);
        current = clip;
    };
    // A size of -1 stands for no clip being set. No drawn command can match it, as empty clips are
    // skipped, so the next one sets its clip for certain.
    if (all) current = SDL_Rect{0, 0, -1, -1};
    for (const DrawCommand& c : list) {
        SDL_Rect clip = area;
        if (c.clipped && !SDL_IntersectRect(&c.clip, &area, &clip)) clip = SDL_Rect{0, 0, 0, 0};
        switch (c.kind) {
        case DrawCommand::Kind::BeginLayer: {
            // The depth picks the texture: an outer layer uses layers_[0] and one nested in it
            // layers_[1], so the inner one doesn't overwrite the outer. A layer starts without a
            // clip and wholly cleared, as its texture still holds earlier drawing.
            SDL_Texture* layer = layerTexture(depth_++);
            if (!layer) break;
            SDL_SetRenderTarget(renderer_, layer);
            SDL_RenderSetClipRect(renderer_, nullptr);
            current = SDL_Rect{0, 0, -1, -1};
            SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
            SDL_RenderClear(renderer_);
            break;
        }
        case DrawCommand::Kind::EndLayer:
            if (depth_ == 0) break;
            // Remembers the layer just finished for the Layer command that follows, then goes back
            // to the enclosing layer or to base. With two open, depth_ 2 makes layers_[1] the last
            // layer and layers_[0] the target again.
            lastLayer_ = depth_ - 1 < layers_.size() ? layers_[depth_ - 1] : nullptr;
            --depth_;
            setTarget(depth_ > 0 ? layers_[depth_ - 1] : base);
            SDL_RenderSetClipRect(renderer_, nullptr);
            current = SDL_Rect{0, 0, -1, -1};
            break;
        case DrawCommand::Kind::Layer:
            // Without a finished layer, or when its texture could not be made, there is nothing to
            // show.
            if (!lastLayer_ || !touches(c.area, area) || clip.w <= 0 || clip.h <= 0) break;
            restrictTo(clip);
            SDL_SetTextureAlphaMod(lastLayer_, c.color.a);
            SDL_SetTextureBlendMode(lastLayer_, c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_RenderCopy(renderer_, lastLayer_, nullptr, &whole);
            // The alpha modulation stays on the texture, so it is put back to full after use.
            SDL_SetTextureAlphaMod(lastLayer_, 255);
            ++stats_.drawCalls;
            break;
        case DrawCommand::Kind::Picture:
        case DrawCommand::Kind::Fill:
            if (!touches(c.area, area) || clip.w <= 0 || clip.h <= 0) break;
            restrictTo(clip);
            if (c.kind == DrawCommand::Kind::Picture)
                drawPicture(c);
            else
                drawFill(c);
            ++stats_.drawCalls;
            break;
        }
    }
    // Layers left open by a list cut short end here.
    while (depth_ > 0) setTarget(--depth_ > 0 ? layers_[depth_ - 1] : base);
}

void SdlRenderer::drawPicture(const DrawCommand& c) {
    Texture& texture = *c.texture;
    // The texture supplies its SDL counterpart for this renderer; if there is none, the picture is
    // left out.
    SDL_Texture* tex = texture.sdlTexture(renderer_);
    if (!tex) return;
    // Blending costs even at full opacity; an opaque picture drawn as it is
    // is copied instead.
    const SDL_BlendMode blend = texture.opaque() && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    const QuadPoint* q = c.corners;
    if (software_ && upright(q)) {
        // SDL's software renderer would turn this quad into a copy with its
        // left edge and its width rounded apart, which opens a dark line of
        // a pixel between scaled pictures meant to meet.
        const SDL_Rect dst = pixels(q[0].x, q[0].y, q[1].x, q[2].y);
        ScaledCopies::Key key;
        const bool scaled = copyKeyOf(c, dst, &key);
        const SDL_Rect& src = key.texels;
        const int flip = key.flip;
        // Rounding can leave nothing to draw: a source from texel 0 to 0.4 becomes 0 wide.
        if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return;
        // If no copy is found, SDL scales or flips from the original texture below.
        SDL_Texture* copy = scaled && copies_ ? copies_->find(key) : nullptr;
        SDL_Texture* drawn = copy ? copy : tex;
        // Blend mode and modulation belong to the SDL texture, not to the draw call, and several
        // commands may share it. They are set each time, so that one picture's tint doesn't carry
        // over to the next.
        SDL_SetTextureBlendMode(drawn, blend);
        SDL_SetTextureColorMod(drawn, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(drawn, c.color.a);
        if (copy)
            SDL_RenderCopy(renderer_, copy, nullptr, &dst);
        else if (flip == SDL_FLIP_NONE)
            SDL_RenderCopy(renderer_, tex, &src, &dst);
        else
            SDL_RenderCopyEx(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    SDL_SetTextureBlendMode(tex, blend);
    // SDL_RenderGeometry wants coordinates from 0 to 1: in a texture 64 wide, texels from 16 with
    // a width of 32 give u0 = 0.25 and u1 = 0.75. It ignores the texture's own modulation, so the
    // colour goes into the vertices.
    const float iw = 1.f / texture.width(), ih = 1.f / texture.height();
    const float u0 = c.texels.x * iw, u1 = (c.texels.x + c.texels.w) * iw;
    const float v0 = c.texels.y * ih, v1 = (c.texels.y + c.texels.h) * ih;
    const float H = static_cast<float>(height_);
    const SDL_Color col = c.color;
    // Bottom-left, bottom-right, top-left, top-right; the picture's top row is v0.
    SDL_Vertex v[4] = {
        {{q[0].x, H - q[0].y}, col, {u0, v1}},
        {{q[1].x, H - q[1].y}, col, {u1, v1}},
        {{q[2].x, H - q[2].y}, col, {u0, v0}},
        {{q[3].x, H - q[3].y}, col, {u1, v0}},
    };
    // Two triangles that share the diagonal from bottom right to top left.
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6);
}

void SdlRenderer::drawFill(const DrawCommand& c) {
    const QuadPoint* q = c.corners;
    const SDL_Color color = c.color;
    const float H = static_cast<float>(height_);
    // Axis-aligned quads (everything but skewed nodes) are filled as rectangles, the cheapest path.
    if (upright(q)) {
        // The same edges and rounding as in fillQuad, so the fill stays within the area recorded
        // for damage.
        const SDL_Rect rect = pixels(std::min(q[0].x, q[1].x), std::min(q[0].y, q[2].y), std::max(q[0].x, q[1].x),
                                     std::max(q[0].y, q[2].y));
        if (rect.w <= 0 || rect.h <= 0) return;
        SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer_, &rect);
        return;
    }
    SDL_Vertex v[4] = {
        {{q[0].x, H - q[0].y}, color, {0, 0}},
        {{q[1].x, H - q[1].y}, color, {0, 0}},
        {{q[2].x, H - q[2].y}, color, {0, 0}},
        {{q[3].x, H - q[3].y}, color, {0, 0}},
    };
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
}

SDL_Texture* SdlRenderer::layerTexture(std::size_t depth) {
    // Grows to the depth asked for, with null for slots not yet made. A texture is kept for later
    // frames; a failed one stays null and is tried again on next use.
    if (layers_.size() <= depth) layers_.resize(depth + 1, nullptr);
    if (!layers_[depth]) {
        layers_[depth] = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!layers_[depth])
            logError("render: cannot make an offscreen layer: %s", SDL_GetError());
        else
            SDL_SetTextureBlendMode(layers_[depth], SDL_BLENDMODE_BLEND);
    }
    return layers_[depth];
}

// --- Reading frames back ------------------------------------------------------------

SurfacePtr SdlRenderer::drawOffscreen(const DrawList& list) {
    // A frame-sized texture of its own: the picture has the frame's size
    // whatever the window's size, and what the device shows is untouched.
    if (!capture_) capture_ = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, width_, height_);
    SurfacePtr out = capture_ ? makeSurface(width_, height_) : nullptr;
    bool ok = false;
    if (out) {
        DamageRegion whole(frameRect());
        whole.addWholeFrame();
        prepareCopies(list, whole);
        // execute counts its draw calls in stats_, which are meant to describe presented frames,
        // so the counters are put back after a capture.
        const Stats kept = stats_;
        setTarget(capture_);
        execute(list, frameRect(), capture_);
        stats_ = kept;
        ok = SDL_RenderReadPixels(renderer_, nullptr, kPixelFormat, out->pixels, out->pitch) == 0;
        // Later drawing and reading expect the frame's own target, so it is restored whether or
        // not the read succeeded.
        setTarget(frameTarget());
    }
    if (!ok) {
        logError("render: cannot read the frame: %s", SDL_GetError());
        return nullptr;
    }
    return opaque(std::move(out));
}

SurfacePtr SdlRenderer::captureFrame(const std::function<void()>& draw) {
    // A frame being recorded waits aside.
    DrawList recording;
    // The swap empties current_ and the clip stack, so `draw` records from a clean state even when
    // called in the middle of a frame or inside an open layer. Everything is swapped back before
    // returning, and the captured commands are dropped with the local lists. An empty `draw` gives
    // a frame of the clear colour.
    recording.swap(current_);
    std::vector<SDL_Rect> clips;
    clips.swap(clips_);
    const std::size_t open = openLayers_;
    openLayers_ = 0;
    if (draw) draw();
    while (openLayers_ > 0) endLayer();
    SurfacePtr out = drawOffscreen(current_);
    current_.swap(recording);
    clips_.swap(clips);
    openLayers_ = open;
    return out;
}

// Replays the stored list rather than copying the screen; before the first endFrame that list is
// empty, and the result is the clear colour alone.
SurfacePtr SdlRenderer::captureLastFrame() { return drawOffscreen(previous_); }

SurfacePtr SdlRenderer::readFrame() {
    SurfacePtr out = makeSurface(width_, height_);
    if (!out) return nullptr;
    // For a software window of another size this reads the frame texture, where the picture still
    // has the frame's own size.
    setTarget(frameTarget());
    if (SDL_RenderReadPixels(renderer_, nullptr, kPixelFormat, out->pixels, out->pitch) != 0) {
        logError("render: cannot read the frame: %s", SDL_GetError());
        return nullptr;
    }
    return opaque(std::move(out));
}

}  // namespace engine
