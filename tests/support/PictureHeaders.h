#pragma once
// The first bytes of pictures, as hostile files carry them: a format's
// header declaring a size, and little or nothing after it. For the tests of
// the picture reader and of the reader meeting such pictures.

#include <cstdint>
#include <string>

namespace ebrin::testing::pictures {

// Numbers of `bytes` bytes, little- and big-endian.
inline std::string le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}
inline std::string be(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
}

inline std::string png(std::uint32_t w, std::uint32_t h) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + be(13, 4) + "IHDR" + be(w, 4) + be(h, 4) + std::string("\x08\x06\0\0\0", 5);
}
inline std::string bmp(std::int32_t w, std::int32_t h) {
    return "BM" + le(90, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(static_cast<std::uint32_t>(w), 4) +
           le(static_cast<std::uint32_t>(h), 4) + le(1, 2) + le(32, 2) + std::string(60, '\0');
}
inline std::string webp(const char* chunk, const std::string& body) { return "RIFF" + le(32, 4) + "WEBP" + chunk + le(10, 4) + body; }
inline std::string vp8x(std::uint32_t w, std::uint32_t h) { return webp("VP8X", std::string(4, '\0') + le(w - 1, 3) + le(h - 1, 3)); }
inline std::string vp8l(std::uint32_t w, std::uint32_t h) {
    return webp("VP8L", "\x2f" + le((w - 1) | ((h - 1) << 14), 4) + std::string(6, '\0'));
}
inline std::string vp8(std::uint32_t w, std::uint32_t h) { return webp("VP8 ", std::string("\0\0\0\x9d\x01\x2a", 6) + le(w, 2) + le(h, 2)); }
inline std::string jpeg(std::uint32_t w, std::uint32_t h) {
    // An application segment and a comment come first, as cameras write them.
    return std::string("\xff\xd8\xff\xe0", 4) + be(16, 2) + "JFIF" + std::string(10, '\0') + "\xff\xfe" + be(5, 2) +
           "hey" + "\xff\xff\xc2" + be(17, 2) + "\x08" + be(h, 2) + be(w, 2) + std::string(12, '\0');
}
// An image block of a GIF (a format the reader refuses): where it lies, its
// size, no colours of its own, and a few bytes of data.
inline std::string gifImage(std::uint32_t w, std::uint32_t h) {
    return "\x2c" + le(0, 4) + le(w, 2) + le(h, 2) + std::string(1, '\0') + std::string("\x02\x02\x44\x01\x00", 5);
}
inline std::string gif(std::uint32_t screenW, std::uint32_t screenH, std::uint32_t w, std::uint32_t h) {
    // A global colour table of two entries and a comment before the image.
    return "GIF89a" + le(screenW, 2) + le(screenH, 2) + std::string("\x80\0\0", 3) + std::string(6, '\0') +
           "\x21\xfe\x03" + "abc" + std::string(1, '\0') + gifImage(w, h) + ";";
}

}  // namespace ebrin::testing::pictures
