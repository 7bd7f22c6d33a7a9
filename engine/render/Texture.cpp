/*
 * Keeps a picture's pixels and the SDL texture made from them, and derives rectangles covering its
 * more solid parts. The GPU copy is created on first use and made again when the renderer or the
 * generation counter changes. Pictures from files drop their pixels after upload and decode them
 * again on demand, while others keep them because there is nothing to reload from.
 */
#include "engine/render/Texture.h"

#include <cmath>

#include "engine/core/Log.h"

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
            // One pixel below full alpha settles the answer, so both loops stop there.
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
    // The threshold is clamped to 0..1 and scaled to a byte: 0.5 gives 128, so alpha 129 and up
    // counts as inside. At 1 the limit is 255 and no pixel passes; at 0 every pixel that is not
    // fully transparent does.
    const Uint32 limit = static_cast<Uint32>(std::lround(std::fmax(0.f, std::fmin(1.f, threshold)) * 255.f));
    std::vector<SDL_Rect> done;
    std::vector<SDL_Rect> open;  // rectangles still growing downwards
    std::vector<std::pair<int, int>> spans;
    SDL_LockSurface(s);
    const int shift = s->format->Ashift;
    // The extra pass at y == h has no spans, so rectangles still open at the bottom row move to
    // done.
    for (int y = 0; y <= s->h; ++y) {
        spans.clear();
        if (y < s->h) {
            auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
            int start = -1;
            // Running one step past the row closes a span that touches the right edge.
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
                // Only an exact match in x and width grows a rectangle: the span x 2, width 5 on
                // rows 0 to 2 becomes one 5 by 3 rectangle, while a width of 6 on row 3 starts
                // another.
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
        // Whatever this row did not extend is finished; the zero width marks those already copied
        // to next.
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

std::shared_ptr<Texture> Texture::createFromFile(SurfacePtr surface, const std::string& path) {
    std::shared_ptr<Texture> texture = create(std::move(surface), path);
    if (texture) texture->fromFile_ = true;
    return texture;
}

SDL_Surface* Texture::surface() {
    if (!surface_ && fromFile_) {
        DecodedImage image = decodeImageFile(name_);
        if (image) image.surface = toRendererFormat(std::move(image.surface));
        // The reloaded picture must match the size recorded at construction, which stays in width_
        // and height_ while the pixels are gone.
        if (!image || image.surface->w != width_ || image.surface->h != height_) {
            logError("Texture::surface: cannot decode \"%s\" again: %s", name_.c_str(),
                     image ? "its size changed" : image.error.c_str());
            return nullptr;
        }
        surface_ = std::move(image.surface);
    }
    return surface_.get();
}

// The surface must not be null, which create ensures. The size and opacity are read from surface_,
// so it has to be declared before those members.
Texture::Texture(SurfacePtr surface, std::string name)
    : surface_(std::move(surface)), name_(std::move(name)),
      width_(surface_->w), height_(surface_->h), opaque_(allOpaque(surface_.get())) {}

Texture::~Texture() {
    if (sdl_ && generation_ == gRendererGeneration) SDL_DestroyTexture(sdl_);
}

SDL_Texture* Texture::sdlTexture(SDL_Renderer* renderer) {
    if (sdl_ && (owner_ != renderer || generation_ != gRendererGeneration)) {
        // With an older generation the handle is only forgotten, since its renderer has already
        // freed it.
        if (generation_ == gRendererGeneration) SDL_DestroyTexture(sdl_);
        sdl_ = nullptr;
    }
    if (!sdl_) {
        SDL_Surface* pixels = surface();
        if (!pixels) return nullptr;
        sdl_ = SDL_CreateTextureFromSurface(renderer, pixels);
        if (!sdl_) return nullptr;
        SDL_SetTextureBlendMode(sdl_, SDL_BLENDMODE_BLEND);
        owner_ = renderer;
        generation_ = gRendererGeneration;
        // Released only after the upload succeeded; a later surface() call decodes the file again.
        if (fromFile_) surface_.reset();
    }
    return sdl_;
}

const std::vector<SDL_Rect>& Texture::alphaMask(float threshold) {
    // Results are kept per exact threshold, so asking again with the same value neither scans nor
    // decodes. A failed decode is stored too, as an empty list.
    for (const auto& [t, rects] : masks_)
        if (t == threshold) return rects;
    SDL_Surface* pixels = surface();
    masks_.emplace_back(threshold, pixels ? maskRects(pixels, threshold) : std::vector<SDL_Rect>{});
    return masks_.back().second;
}

void Texture::rendererDestroyed(SDL_Renderer*) { ++gRendererGeneration; }

}  // namespace engine
