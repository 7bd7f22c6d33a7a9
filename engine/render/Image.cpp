#include "engine/render/Image.h"

#include <SDL_image.h>

namespace engine {

namespace {

// SDL_image keeps its codecs loaded once initialised; initialise on first use
// so that decoding works in every binary, with or without a window.
void ensureCodecs() {
    static const bool ready = [] {
        IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP | IMG_INIT_JPG);
        return true;
    }();
    (void)ready;
}

DecodedImage finish(SDL_Surface* raw) {
    DecodedImage out;
    if (!raw) {
        out.error = IMG_GetError();
        return out;
    }
    out.surface = toRendererFormat(SurfacePtr(raw));
    if (!out.surface) out.error = SDL_GetError();
    return out;
}

}  // namespace

DecodedImage decodeImageFile(const std::string& path) {
    ensureCodecs();
    return finish(IMG_Load(path.c_str()));
}

DecodedImage decodeImageBytes(const void* bytes, std::size_t size) {
    ensureCodecs();
    if (!bytes || size == 0) {
        DecodedImage out;
        out.error = "no image bytes";
        return out;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    return finish(IMG_Load_RW(rw, /*freesrc=*/1));
}

SurfacePtr makeSurface(int width, int height) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width > 0 ? width : 1,
                                                      height > 0 ? height : 1, 32, kPixelFormat));
    if (surface) {
        SDL_FillRect(surface.get(), nullptr, 0);
        SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
    }
    return surface;
}

SurfacePtr toRendererFormat(SurfacePtr surface) {
    if (!surface) return surface;
    if (surface->format->format != kPixelFormat) {
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), kPixelFormat, 0));
        if (!surface) return surface;
    }
    SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_BLEND);
    return surface;
}

std::string savePng(SDL_Surface* surface, const std::string& path) {
    ensureCodecs();
    if (!surface) return "no picture to save";
    if (IMG_SavePNG(surface, path.c_str()) != 0) return IMG_GetError();
    return {};
}

}  // namespace engine
