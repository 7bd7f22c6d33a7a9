// Pictures from downloaded bytes, as the lineup's icons arrive: each input
// is decoded, or refused, by the engine's picture reader.
#include "engine/render/Image.h"
#include "support/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::DecodedImage image = engine::decodeImageBytes(data, size);
    if (image && (image.surface->w <= 0 || image.surface->h <= 0)) __builtin_trap();
    return 0;
}
