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
    return c[0].y == c[1].y && c[0].x == c[2].x && c[2].y == c[3].y && c[1].x == c[3].x;
}

// Whether a display shows the middle of the title bar, where a window is grabbed to move it.
bool onSomeDisplay(const SDL_Rect& window) {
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
    auto fail = [&](const std::string& what) -> std::unique_ptr<SdlRenderer> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0) {
        if (error) *error = "frame size must be positive";
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer);
    r->width_ = options.width;
    r->height_ = options.height;

    if (options.headless) {
        // Headless drawing never needs a display; the dummy driver keeps SDL's
        // event and timer parts working without one.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL video");
    r->videoInit_ = true;

    if (options.headless) {
        r->target_ = makeSurface(options.width, options.height);
        if (!r->target_) return fail("cannot make the frame surface");
        SDL_SetSurfaceBlendMode(r->target_.get(), SDL_BLENDMODE_NONE);
        r->renderer_ = SDL_CreateSoftwareRenderer(r->target_.get());
        if (!r->renderer_) return fail("cannot make the software renderer");
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const int w = options.windowWidth > 0 ? options.windowWidth : options.width;
        const int h = options.windowHeight > 0 ? options.windowHeight : options.height;
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (options.placed && onSomeDisplay(SDL_Rect{options.x, options.y, w, h})) {
            x = options.x;
            y = options.y;
        }
        r->window_ = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
        if (!r->window_) return fail("cannot open a window");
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
    r->software_ = SDL_GetRendererInfo(r->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Scaled pictures are filtered (applies to textures made from now on).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    gCurrent = r.get();
    return r;
}

SdlRenderer::~SdlRenderer() {
    if (gCurrent == this) gCurrent = nullptr;
    for (SDL_Texture* layer : layers_)
        if (layer) SDL_DestroyTexture(layer);
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        Texture::rendererDestroyed(renderer_);
    }
    if (window_) SDL_DestroyWindow(window_);
    target_.reset();
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlRenderer::beginFrame() {
    stats_.drawCalls = 0;
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endFrame() {
    SDL_RenderPresent(renderer_);
    ++stats_.frames;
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

void SdlRenderer::drawTexture(Texture& texture, const QuadPoint* c, const SDL_FRect& t, SDL_Color color) {
    if (color.a == 0 || clippedOut()) return;
    SDL_Texture* tex = texture.sdlTexture(renderer_);
    if (!tex) return;
    // Blending costs even at full opacity; an opaque picture drawn as it is
    // is copied instead.
    SDL_SetTextureBlendMode(tex, texture.opaque() && color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const float iw = 1.f / texture.width(), ih = 1.f / texture.height();
    float u0 = t.x * iw, u1 = (t.x + t.w) * iw, v0 = t.y * ih, v1 = (t.y + t.h) * ih;
    // A mirrored quad is drawn as an upright one with mirrored texture
    // coordinates: SDL's software renderer turns upright quads into plain
    // copies and loses a mirroring done by the corners.
    QuadPoint q[4] = {c[0], c[1], c[2], c[3]};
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
    c = q;
    if (software_ && upright(c)) {
        // SDL's software renderer would turn this quad into a copy with its
        // left edge and its width rounded apart, which opens a dark line of
        // a pixel between scaled pictures meant to meet.
        const SDL_Rect dst = pixels(c[0].x, c[0].y, c[1].x, c[2].y);
        if (dst.w <= 0 || dst.h <= 0) return;
        const long x0 = std::lround(std::fmin(u0, u1) * texture.width()), x1 = std::lround(std::fmax(u0, u1) * texture.width());
        const long y0 = std::lround(std::fmin(v0, v1) * texture.height()), y1 = std::lround(std::fmax(v0, v1) * texture.height());
        const SDL_Rect src{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        if (src.w <= 0 || src.h <= 0) return;
        const int flip = (u0 > u1 ? SDL_FLIP_HORIZONTAL : 0) | (v0 > v1 ? SDL_FLIP_VERTICAL : 0);
        SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex, color.a);
        if (flip == 0)
            SDL_RenderCopy(renderer_, tex, &src, &dst);
        else
            SDL_RenderCopyEx(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        ++stats_.drawCalls;
        return;
    }
    const float H = static_cast<float>(height_);
    const SDL_Color col = color;
    // Bottom-left, bottom-right, top-left, top-right; the picture's top row is v0.
    SDL_Vertex v[4] = {
        {{c[0].x, H - c[0].y}, col, {u0, v1}},
        {{c[1].x, H - c[1].y}, col, {u1, v1}},
        {{c[2].x, H - c[2].y}, col, {u0, v0}},
        {{c[3].x, H - c[3].y}, col, {u1, v0}},
    };
    static const int indices[6] = {0, 1, 2, 2, 1, 3};
    SDL_RenderGeometry(renderer_, tex, v, 4, indices, 6);
    ++stats_.drawCalls;
}

void SdlRenderer::fillQuad(const QuadPoint c[4], SDL_Color color) {
    if (color.a == 0 || clippedOut()) return;
    const float H = static_cast<float>(height_);
    // Axis-aligned quads (everything but skewed nodes) are filled as rectangles, the cheapest path.
    if (upright(c)) {
        const SDL_Rect rect = pixels(std::min(c[0].x, c[1].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[1].x),
                                     std::max(c[0].y, c[2].y));
        if (rect.w <= 0 || rect.h <= 0) return;
        SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(renderer_, &rect);
    } else {
        SDL_Vertex v[4] = {
            {{c[0].x, H - c[0].y}, color, {0, 0}},
            {{c[1].x, H - c[1].y}, color, {0, 0}},
            {{c[2].x, H - c[2].y}, color, {0, 0}},
            {{c[3].x, H - c[3].y}, color, {0, 0}},
        };
        static const int indices[6] = {0, 1, 2, 2, 1, 3};
        SDL_RenderGeometry(renderer_, nullptr, v, 4, indices, 6);
    }
    ++stats_.drawCalls;
}

void SdlRenderer::pushClip(float x, float y, float w, float h) {
    SDL_Rect r = toScreen(x, y, w, h);
    if (!clips_.empty()) {
        SDL_Rect both{0, 0, 0, 0};
        if (!SDL_IntersectRect(&r, &clips_.back(), &both)) both = SDL_Rect{0, 0, 0, 0};
        r = both;
    }
    clips_.push_back(r);
    applyClip();
}

void SdlRenderer::popClip() {
    if (!clips_.empty()) clips_.pop_back();
    applyClip();
}

bool SdlRenderer::clippedOut() const { return !clips_.empty() && (clips_.back().w <= 0 || clips_.back().h <= 0); }

void SdlRenderer::applyClip() {
    if (clips_.empty() || clippedOut())
        SDL_RenderSetClipRect(renderer_, nullptr);
    else
        SDL_RenderSetClipRect(renderer_, &clips_.back());
}

SDL_Texture* SdlRenderer::layerTexture(std::size_t depth) {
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

void SdlRenderer::beginLayer() {
    SDL_Texture* layer = layerTexture(depth_++);
    if (!layer) return;
    SDL_SetRenderTarget(renderer_, layer);
    applyClip();
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, 255);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::endLayer() {
    if (depth_ == 0) return;
    lastLayer_ = depth_ - 1 < layers_.size() ? layers_[depth_ - 1] : nullptr;
    --depth_;
    SDL_SetRenderTarget(renderer_, depth_ > 0 ? layers_[depth_ - 1] : nullptr);
    if (depth_ == 0 && window_) SDL_RenderSetLogicalSize(renderer_, width_, height_);
    applyClip();
}

void SdlRenderer::drawLayer(Uint8 opacity) {
    if (!lastLayer_ || opacity == 0) return;
    SDL_SetTextureAlphaMod(lastLayer_, opacity);
    SDL_SetTextureBlendMode(lastLayer_, opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_Rect whole{0, 0, width_, height_};
    SDL_RenderCopy(renderer_, lastLayer_, nullptr, &whole);
    SDL_SetTextureAlphaMod(lastLayer_, 255);
    ++stats_.drawCalls;
}

SurfacePtr SdlRenderer::captureFrame(const std::function<void()>& draw) {
    // Drawn into the frame-sized layer, so that the picture has the frame's
    // size whatever the window's size, and the window's own buffer is untouched.
    beginLayer();
    if (draw) draw();
    SurfacePtr out = makeSurface(width_, height_);
    const bool ok = out && depth_ > 0 && layers_[depth_ - 1] &&
                    SDL_RenderReadPixels(renderer_, nullptr, kPixelFormat, out->pixels, out->pitch) == 0;
    endLayer();
    if (!ok) {
        logError("render: cannot read the frame: %s", SDL_GetError());
        return nullptr;
    }
    // The frame is opaque whatever the drawing left in the alpha channel.
    SDL_LockSurface(out.get());
    for (int y = 0; y < out->h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < out->w; ++x) row[x] |= 0xff000000u;
    }
    SDL_UnlockSurface(out.get());
    return out;
}

}  // namespace engine
