#pragma once
// Decoded pictures. Every picture the engine draws is decoded once into a
// 32-bit ARGB surface, whatever its file format (WebP, PNG, anything SDL_image
// reads), so the rest of the renderer deals with one pixel layout.

#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The pixel format of every surface the renderer makes or keeps.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;

// A decoded picture, or the reason it could not be decoded.
struct DecodedImage {
    SurfacePtr surface;
    std::string error;
    explicit operator bool() const { return surface != nullptr; }
};

DecodedImage decodeImageFile(const std::string& path);
DecodedImage decodeImageBytes(const void* bytes, std::size_t size);

// A blank, fully transparent surface of the given size.
SurfacePtr makeSurface(int width, int height);

// Converts any surface to kPixelFormat (a no-op copy-free move when it already is).
SurfacePtr toRendererFormat(SurfacePtr surface);

// Writes a surface as PNG; returns the error text, empty on success.
std::string savePng(SDL_Surface* surface, const std::string& path);

}  // namespace engine
