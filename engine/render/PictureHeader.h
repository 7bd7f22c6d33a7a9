#pragma once
// The format and the size a picture declares in its first bytes, read before
// anything is decoded: the decoder allocates the whole picture from that
// size, so a header of a few dozen bytes can ask for gigabytes. Any thread;
// reads from an SDL stream and puts its position back.

#include <SDL.h>

#include <cstdint>
#include <string>

namespace engine {

// Pictures the engine decodes at most: a side, and the pixels of the whole.
constexpr std::int64_t kMaxPictureSide = 8192;
constexpr std::int64_t kMaxPicturePixels = 40'000'000;

struct PictureHeader {
    // The formats whose size is known before decoding; any other is
    // refused, GIF included (named, for the message).
    enum class Format { Unknown, Png, Webp, Jpeg, Bmp, Gif };
    Format format = Format::Unknown;
    // As declared; 0 when the header is cut short before the size.
    std::int64_t width = 0;
    std::int64_t height = 0;
};

PictureHeader readPictureHeader(SDL_RWops* stream);

// Why a picture with this header is not decoded; empty when it may be.
std::string refusalOf(const PictureHeader& header);

}  // namespace engine
