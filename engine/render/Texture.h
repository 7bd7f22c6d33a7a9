#pragma once
// A picture ready to draw: the decoded pixels plus, once drawn, the renderer's
// copy of them. Shared by every sprite that shows it (std::shared_ptr); the
// texture cache keeps one per file path. A picture read from a file lets its
// decoded pixels go once the renderer has its copy (a picture would otherwise
// cost its memory twice) and decodes the file again when they are asked for.
// Main thread.

#include "engine/render/Image.h"

#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Texture : public std::enable_shared_from_this<Texture> {
public:
    // Takes a decoded surface (any format; converted to kPixelFormat). Returns
    // nullptr when the surface is null or cannot be converted.
    static std::shared_ptr<Texture> create(SurfacePtr surface, std::string name = {});
    // The same for a picture decoded from the file at `path`, which it may read again.
    static std::shared_ptr<Texture> createFromFile(SurfacePtr surface, const std::string& path);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The path it was loaded from, or a short description for pictures made in memory.
    const std::string& name() const { return name_; }

    // True when every pixel is fully opaque: such a picture may be copied
    // without blending when it is not faded.
    bool opaque() const { return opaque_; }

    // The decoded pixels (kPixelFormat), for stencils and masks; decoded from
    // the file again when they were let go. nullptr when that fails.
    SDL_Surface* surface();
    // Whether the decoded pixels are held now (besides the renderer's copy).
    bool holdsPixels() const { return surface_ != nullptr; }
    // The pixels' size in memory, wherever they are held.
    std::size_t bytes() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4; }

    // The renderer's texture, created on first use with that renderer.
    SDL_Texture* sdlTexture(SDL_Renderer* renderer);

    // The area whose alpha exceeds threshold × 255, as disjoint rectangles in
    // texture pixels (origin top left). Cached per threshold.
    const std::vector<SDL_Rect>& alphaMask(float threshold);

    // Called by the renderer when it goes away: the textures it made die with it.
    static void rendererDestroyed(SDL_Renderer* renderer);

private:
    Texture(SurfacePtr surface, std::string name);

    SurfacePtr surface_;
    std::string name_;
    bool fromFile_ = false;
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    SDL_Texture* sdl_ = nullptr;
    SDL_Renderer* owner_ = nullptr;
    unsigned generation_ = 0;
    std::deque<std::pair<float, std::vector<SDL_Rect>>> masks_;  // deque: references stay valid
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
