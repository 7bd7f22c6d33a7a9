/*
 * Decodes pictures from a file or from memory into surfaces of one pixel format, and also makes
 * blank surfaces and writes PNG files. Both ways in load the codecs, wrap their input in an SDL
 * stream and hand it to decode(), which checks the header, runs one decoder and closes the stream.
 * A failure comes back as a null surface with the reason in the error text.
 */
#include "engine/render/Image.h"

#include <SDL_image.h>

#include <limits>

#include "engine/render/PictureHeader.h"

namespace engine {

namespace {

// SDL_image keeps its codecs loaded once initialised; initialise on first use
// so that decoding works in every binary, with or without a window.
void ensureCodecs() {
    // The initialiser of a static local runs once, even when two threads make the first call
    // together.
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

// The size comes from the header before the decoder sees the picture, and
// the decoder is the one of the format found there: no other format's
// reader gets a say.
DecodedImage decode(SDL_RWops* stream) {
    DecodedImage out;
    if (!stream) {
        out.error = SDL_GetError();
        return out;
    }
    const PictureHeader header = readPictureHeader(stream);
    // An empty text means the header is accepted; otherwise no decoder runs and the text is
    // returned as the error.
    out.error = refusalOf(header);
    SDL_Surface* raw = nullptr;
    if (out.error.empty()) {
        switch (header.format) {
            case PictureHeader::Format::Png: raw = IMG_LoadPNG_RW(stream); break;
            case PictureHeader::Format::Webp: raw = IMG_LoadWEBP_RW(stream); break;
            case PictureHeader::Format::Jpeg: raw = IMG_LoadJPG_RW(stream); break;
            case PictureHeader::Format::Bmp: raw = IMG_LoadBMP_RW(stream); break;
            case PictureHeader::Format::Gif:
            case PictureHeader::Format::Unknown: break;
        }
        out = finish(raw);
    }
    // The IMG_Load..._RW functions used above leave the stream open, so it is closed here once,
    // for accepted and refused pictures alike.
    SDL_RWclose(stream);
    return out;
}

}  // namespace

DecodedImage decodeImageFile(const std::string& path) {
    ensureCodecs();
    return decode(SDL_RWFromFile(path.c_str(), "rb"));
}

DecodedImage decodeImageBytes(const void* bytes, std::size_t size) {
    ensureCodecs();
    // SDL takes the length as an int, so a larger size would turn negative in the cast below.
    if (!bytes || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        DecodedImage out;
        out.error = "no image bytes";
        return out;
    }
    // The bytes are not copied, but they need to live only until this call returns, as decode()
    // closes the stream.
    return decode(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
}

SurfacePtr makeSurface(int width, int height) {
    // SDL gets at least one pixel each way: 0 by 20 becomes 1 by 20.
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
        // The conversion finishes before reset() frees the old surface, so the source is still
        // alive while it is read.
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
