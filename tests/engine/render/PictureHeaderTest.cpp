/*
 * Checks that a picture's format and size are read from its first bytes, and that the decoder
 * turns pictures away on that ground. Bytes built by the helper functions go through headerOf to
 * readPictureHeader in the first test and to decodeImageBytes in the second, which expects a given
 * error text. refusalOf is then asked directly about sizes just within and just past the limit.
 * The last test writes small real pictures to the temporary folder and decodes them, so that the
 * refusals are known to let ordinary files through.
 */
#include "engine/render/PictureHeader.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/render/Image.h"
#include "support/PictureHeaders.h"

namespace engine {
namespace {

using namespace ebrin::testing::pictures;

// The memory stream borrows the string's bytes, so it is closed before the caller's string can go.
// The position is checked on every call because a decoder given the same stream next would
// otherwise start in the middle of the picture.
PictureHeader headerOf(const std::string& bytes) {
    if (bytes.empty()) return readPictureHeader(nullptr);  // SDL makes no stream of nothing
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    const PictureHeader header = readPictureHeader(stream);
    EXPECT_EQ(SDL_RWtell(stream), 0) << "the stream is back where it was";
    SDL_RWclose(stream);
    return header;
}

TEST(PictureHeader, EachFormatGivesItsSizeBeforeDecoding) {
    using Format = PictureHeader::Format;
    struct Case {
        const char* name;
        std::string bytes;
        Format format;
        std::int64_t width, height;
    };
    // The height of -17 must come out as 17: in a BMP the sign only tells the order of the rows. A
    // format may be known while the size is not: a PNG keeps its width at bytes 16 to 19, so one
    // cut at 18 bytes is still Png, but 0 by 0. The empty string takes the null stream path of
    // headerOf.
    const Case cases[] = {
        {"png", png(1136, 640), Format::Png, 1136, 640},
        {"bmp stored top row first", bmp(31, -17), Format::Bmp, 31, 17},
        {"bmp with the old short header", "BM" + std::string(12, '\0') + le(12, 4) + le(300, 2) + le(200, 2),
         Format::Bmp, 300, 200},
        {"webp canvas", vp8x(16383, 16383), Format::Webp, 16383, 16383},
        {"webp lossless", vp8l(1280, 720), Format::Webp, 1280, 720},
        {"webp lossy", vp8(640, 360), Format::Webp, 640, 360},
        {"jpeg after other segments", jpeg(1024, 768), Format::Jpeg, 1024, 768},
        {"png cut before the size", png(1, 1).substr(0, 18), Format::Png, 0, 0},
        {"jpeg without a frame", std::string("\xff\xd8\xff\xd9", 4), Format::Jpeg, 0, 0},
        {"text", "hello, not a picture", Format::Unknown, 0, 0},
        {"nothing", "", Format::Unknown, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureHeader header = headerOf(c.bytes);
        EXPECT_EQ(header.format, c.format);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
    }
}

// The pictures that asked for gigabytes are refused from their header; the
// refusal is the decoder's error, which the texture cache logs.
TEST(PictureHeader, PicturesOverTheLimitAreRefusedBeforeDecoding) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    // Three kinds of refusal are mixed here: too large, a format not read, and a header without a
    // size. 8000x8000 has sides that pass alone, but 64 million pixels. The side of 4294967295
    // must be printed as it is, which a signed 32-bit width could not do.
    const Case cases[] = {
        {"png of 20000x20000", png(20000, 20000), "a picture of 20000x20000 pixels is over the limit"},
        {"90-byte bmp", bmp(30000, 30000), "a picture of 30000x30000 pixels is over the limit"},
        {"40-byte webp", vp8x(16383, 16383), "a picture of 16383x16383 pixels is over the limit"},
        {"jpeg of 65535 a side", jpeg(65535, 65535), "a picture of 65535x65535 pixels is over the limit"},
        {"png within a side, over the pixels", png(8000, 8000), "a picture of 8000x8000 pixels is over the limit"},
        // Its decoder frees memory it does not own on some damaged files.
        {"gif", gif(10, 10, 10, 10), "GIF pictures are not read here (PNG, WebP, JPEG, BMP are)"},
        {"png of 4 billion a side", png(0xffffffffu, 1), "a picture of 4294967295x1 pixels is over the limit"},
        {"a text", "<html>", "not a picture of a format read here (PNG, WebP, JPEG, BMP)"},
        {"a cut header", png(1, 1).substr(0, 12), "the picture's header is cut short or gives no size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage image = decodeImageBytes(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(image);
        // The expected text may stand anywhere in the error, so the decoder is free to put words
        // around it.
        EXPECT_NE(image.error.find(c.error), std::string::npos) << image.error;
    }
    // The two limits are probed apart. 8192x4882 is 39,993,344 pixels and passes; 8193x1 has few
    // pixels and fails by its side alone; 8000x5001 is 40,008,000 pixels and fails although both
    // sides are short enough.
    EXPECT_EQ(refusalOf(headerOf(png(8192, 4882))), "") << "the limit itself is allowed";
    EXPECT_NE(refusalOf(headerOf(png(8193, 1))), "");
    EXPECT_NE(refusalOf(headerOf(png(8000, 5001))), "");
}

TEST(PictureHeader, PicturesOfEveryFormatReadHereStillDecode) {
    // The sides differ, so a width and height swapped on the way would show. Only the size is
    // compared after decoding, since JPEG does not give back exact colours.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(source, nullptr);
    SDL_FillRect(source, nullptr, SDL_MapRGBA(source->format, 200, 10, 30, 255));
    const std::string folder = ::testing::TempDir();
    for (const char* name : {"p.png", "p.bmp", "p.jpg"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        // Skips the letter and the dot, so "p.png" gives "png". This holds only while each name
        // has a single letter before the dot.
        const std::string ext = name + 2;
        const int saved = ext == "png" ? IMG_SavePNG(source, path.c_str())
                          : ext == "bmp" ? SDL_SaveBMP(source, path.c_str())
                                         : IMG_SaveJPG(source, path.c_str(), 90);
        ASSERT_EQ(saved, 0) << SDL_GetError();
        const DecodedImage image = decodeImageFile(path);
        ASSERT_TRUE(image) << image.error;
        EXPECT_EQ(image.surface->w, 5);
        EXPECT_EQ(image.surface->h, 3);
    }
    SDL_FreeSurface(source);
    // The loop above writes no WebP, so this one comes from the fixtures. The macro is joined to
    // the path by the compiler and must therefore be a string literal.
    const DecodedImage webp = decodeImageFile(EBRIN_TEST_FIXTURES "/render/two_halves.webp");
    EXPECT_TRUE(webp) << webp.error;
}

}  // namespace
}  // namespace engine
