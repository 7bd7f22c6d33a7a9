#include "engine/render/Texture.h"

#include <cmath>

namespace engine {

namespace {

// Bumped whenever a renderer is destroyed, so that a texture never frees an
// SDL texture that SDL_DestroyRenderer already freed.
unsigned gRendererGeneration = 1;

bool allOpaque(SDL_Surface* s) {
    SDL_LockSurface(s);
    bool opaque = true;
    const Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h && opaque; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(s);
    return opaque;
}

// Runs of rows with identical spans are merged into one rectangle, so a plain
// bar becomes a single rectangle and a rounded shape a few dozen.
std::vector<SDL_Rect> maskRects(SDL_Surface* s, float threshold) {
    const Uint32 limit = static_cast<Uint32>(std::lround(std::fmax(0.f, std::fmin(1.f, threshold)) * 255.f));
    std::vector<SDL_Rect> done;
    std::vector<SDL_Rect> open;  // rectangles still growing downwards
    std::vector<std::pair<int, int>> spans;
    SDL_LockSurface(s);
    const int shift = s->format->Ashift;
    for (int y = 0; y <= s->h; ++y) {
        spans.clear();
        if (y < s->h) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            int start = -1;
            for (int x = 0; x <= s->w; ++x) {
                const bool in = x < s->w && ((row[x] >> shift) & 0xff) > limit;
                if (in && start < 0) start = x;
                if (!in && start >= 0) {
                    spans.emplace_back(start, x - start);
                    start = -1;
                }
            }
        }
        std::vector<SDL_Rect> next;
        for (const auto& [x, w] : spans) {
            bool extended = false;
            for (auto& r : open) {
                if (r.x == x && r.w == w && r.y + r.h == y) {
                    ++r.h;
                    next.push_back(r);
                    r.w = 0;  // consumed
                    extended = true;
                    break;
                }
            }
            if (!extended) next.push_back(SDL_Rect{x, y, w, 1});
        }
        for (const auto& r : open)
            if (r.w > 0) done.push_back(r);
        open = std::move(next);
    }
    SDL_UnlockSurface(s);
    return done;
}

}  // namespace

std::shared_ptr<Texture> Texture::create(SurfacePtr surface, std::string name) {
    surface = toRendererFormat(std::move(surface));
    if (!surface) return nullptr;
    return std::shared_ptr<Texture>(new Texture(std::move(surface), std::move(name)));
}

Texture::Texture(SurfacePtr surface, std::string name)
    : surface_(std::move(surface)), name_(std::move(name)),
      width_(surface_->w), height_(surface_->h), opaque_(allOpaque(surface_.get())) {}

Texture::~Texture() {
    if (sdl_ && generation_ == gRendererGeneration) SDL_DestroyTexture(sdl_);
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    if (sdl_ && (owner_ != renderer || generation_ != gRendererGeneration)) {
        if (generation_ == gRendererGeneration) SDL_DestroyTexture(sdl_);
        sdl_ = nullptr;
    }
    if (!sdl_) {
        sdl_ = SDL_CreateTextureFromSurface(renderer, surface_.get());
        if (!sdl_) return nullptr;
        SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        owner_ = renderer;
        generation_ = gRendererGeneration;
    }
    return sdl_;
}

const std::vector<SDL_Rect>& Texture::alphaMask(float threshold) {
    for (const auto& [t, rects] : masks_)
        if (t == threshold) return rects;
    masks_.emplace_back(threshold, maskRects(surface_.get(), threshold));
    return masks_.back().second;
}

void Texture::rendererDestroyed(SDL_Renderer*) { ++gRendererGeneration; }

}  // namespace engine
