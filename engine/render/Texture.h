#pragma once
// A picture ready to draw: the decoded pixels plus, once drawn, the renderer's
// copy of them. Shared by every sprite that shows it (std::shared_ptr); the
// texture cache keeps one per file path.

#include "engine/render/Image.h"

#include <SDL.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Texture {
public:
    // Takes a decoded surface (any format; converted to kPixelFormat). Returns
    // nullptr when the surface is null or cannot be converted.
    static std::shared_ptr<Texture> create(SurfacePtr surface, std::string name = {});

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

    // The decoded pixels (kPixelFormat). Kept for stencils and hit masks.
    SDL_Surface* surface() const { return surface_.get(); }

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
