/*
 * Recognises a picture by its signature bytes and finds its declared size without decoding.
 * readPictureHeader picks the function for the format, which fetches its numbers through one
 * shared Reader that seeks before each read. A size of 0 stands for a header that gave none, and
 * refusalOf turns that, an unwanted format or an excessive size into a message.
 */
#include "engine/render/PictureHeader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Reads from the picture's start (where the stream stood when asked).
class Reader {
public:
    explicit Reader(SDL_RWops* stream) : stream_(stream), start_(SDL_RWtell(stream)) {}
    // Runs on each way out of readPictureHeader, so the stream is put back whether or not a format
    // matched.
    ~Reader() { SDL_RWseek(stream_, start_, RW_SEEK_SET); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool read(std::int64_t offset, void* out, std::size_t size) {
        // start_ is negative when the stream cannot tell its position; each read then fails and
        // the format stays Unknown.
        if (start_ < 0 || offset < 0 || SDL_RWseek(stream_, start_ + offset, RW_SEEK_SET) < 0) return false;
        return SDL_RWread(stream_, out, 1, size) == size;
    }
    bool startsWith(std::int64_t offset, const char* bytes, std::size_t size) {
        char found[16];
        return size <= sizeof found && read(offset, found, size) && std::memcmp(found, bytes, size) == 0;
    }
    // Little- and big-endian unsigned numbers of `size` bytes; 0 when cut short.
    std::uint32_t le(std::int64_t offset, std::size_t size) {
        unsigned char b[4] = {};
        if (size > 4 || !read(offset, b, size)) return 0;
        std::uint32_t value = 0;
        // Starts at the last byte, the highest one: 2C 01 becomes 0x012C, which is 300.
        for (std::size_t i = size; i-- > 0;) value = (value << 8) | b[i];
        return value;
    }
    std::uint32_t be(std::int64_t offset, std::size_t size) {
        unsigned char b[4] = {};
        if (size > 4 || !read(offset, b, size)) return 0;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value = (value << 8) | b[i];
        return value;
    }
    // Returns -1 at the end of the stream, which callers can tell from a byte of value 0.
    int byte(std::int64_t offset) {
        unsigned char b = 0;
        return read(offset, &b, 1) ? b : -1;
    }

private:
    SDL_RWops* stream_;
    Sint64 start_;
};

PictureHeader sized(PictureHeader::Format format, std::int64_t width, std::int64_t height) {
    PictureHeader header;
    header.format = format;
    header.width = width;
    header.height = height;
    return header;
}

// The chunk after "RIFF....WEBP" says how the size is kept.
PictureHeader webp(Reader& in) {
    const auto format = PictureHeader::Format::Webp;
    // Each side is 14 bits wide; the two bits above it are a scaling hint and are masked off.
    if (in.startsWith(12, "VP8 ", 4)) return sized(format, in.le(26, 2) & 0x3fff, in.le(28, 2) & 0x3fff);
    if (in.startsWith(12, "VP8L", 4)) {
        const std::uint32_t bits = in.le(21, 4);
        if (in.byte(20) != 0x2f) return sized(format, 0, 0);
        // Both sides are packed as 14 bits holding the size less one: 299 in the low bits means a
        // width of 300.
        return sized(format, (bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
    }
    if (in.startsWith(12, "VP8X", 4)) {
        // Byte 29 is the last one of the height. Without this test a cut header would read as 0
        // and pass for a picture of 1x1.
        if (in.byte(29) < 0) return sized(format, 0, 0);
        return sized(format, std::int64_t{in.le(24, 3)} + 1, std::int64_t{in.le(27, 3)} + 1);
    }
    return sized(format, 0, 0);
}

// The first frame header (SOF) after any number of other segments.
PictureHeader jpeg(Reader& in) {
    const auto format = PictureHeader::Format::Jpeg;
    // Skips the two-byte start marker. Each turn of the loop moves at least two bytes on, so it
    // ends at the latest when the stream does.
    std::int64_t at = 2;
    for (;;) {
        if (in.byte(at) != 0xff) return sized(format, 0, 0);
        int marker = in.byte(at + 1);
        while (marker == 0xff) marker = in.byte(++at + 1);  // fill bytes
        // The image's end or its scan data came before a frame header, so no size will follow.
        if (marker < 0 || marker == 0xd9 || marker == 0xda) return sized(format, 0, 0);
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {  // no length follows
            at += 2;
            continue;
        }
        // C4, C8 and CC lie within the frame range but are not frame headers.
        const bool frame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        // The marker, a two-byte length and one byte of precision come first, then the height
        // ahead of the width.
        if (frame) return sized(format, in.be(at + 7, 2), in.be(at + 5, 2));
        const std::uint32_t length = in.be(at + 2, 2);
        if (length < 2) return sized(format, 0, 0);
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
        // followed by one at 20. A length cut short reads as 0 and was refused above.
        at += 2 + length;
    }
}

PictureHeader bmp(Reader& in) {
    const auto format = PictureHeader::Format::Bmp;
    const std::uint32_t info = in.le(14, 4);
    // The oldest header, 12 bytes long, keeps its sides in 16 bits.
    if (info == 12) return sized(format, in.le(18, 2), in.le(20, 2));
    if (info < 16) return sized(format, 0, 0);
    // Signed: a negative height is a picture stored top row first.
    const auto width = static_cast<std::int32_t>(in.le(18, 4));
    const auto height = static_cast<std::int32_t>(in.le(22, 4));
    // The absolute value is taken in 64 bits, where the lowest 32-bit number also has a positive
    // counterpart.
    return sized(format, std::llabs(width), std::llabs(height));
}

}  // namespace

PictureHeader readPictureHeader(SDL_RWops* stream) {
    if (stream == nullptr) return {};
    Reader in(stream);
    if (in.startsWith(0, "\x89PNG\r\n\x1a\n", 8)) {
        // IHDR has to be the first chunk, because the offsets of the size count on it.
        if (!in.startsWith(12, "IHDR", 4)) return sized(PictureHeader::Format::Png, 0, 0);
        return sized(PictureHeader::Format::Png, in.be(16, 4), in.be(20, 4));
    }
    if (in.startsWith(0, "RIFF", 4) && in.startsWith(8, "WEBP", 4)) return webp(in);
    if (in.startsWith(0, "\xff\xd8", 2)) return jpeg(in);
    if (in.startsWith(0, "BM", 2)) return bmp(in);
    if (in.startsWith(0, "GIF87a", 6) || in.startsWith(0, "GIF89a", 6)) return sized(PictureHeader::Format::Gif, 0, 0);
    return {};
}

std::string refusalOf(const PictureHeader& header) {
    if (header.format == PictureHeader::Format::Unknown) return "not a picture of a format read here (PNG, WebP, JPEG, BMP)";
    // The GIF decoder frees memory it does not own on some damaged files.
    if (header.format == PictureHeader::Format::Gif) return "GIF pictures are not read here (PNG, WebP, JPEG, BMP are)";
    if (header.width <= 0 || header.height <= 0) return "the picture's header is cut short or gives no size";
    // The sides are tested first, which keeps the product from overflowing for huge declared
    // sizes. 8000x6000 passes by its sides but is refused for its 48 million pixels.
    if (header.width > kMaxPictureSide || header.height > kMaxPictureSide ||
        header.width * header.height > kMaxPicturePixels) {
        return "a picture of " + std::to_string(header.width) + "x" + std::to_string(header.height) +
               " pixels is over the limit of " + std::to_string(kMaxPictureSide) + " pixels a side and " +
               std::to_string(kMaxPicturePixels / 1'000'000) + " megapixels";
    }
    return {};
}

}  // namespace engine
