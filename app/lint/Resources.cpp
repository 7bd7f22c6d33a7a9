/*
 * Resolves a path through Babel, decodes the file it leads to and reports a failure of either
 * step. check reports at the document line that names the path, checkFixed at the file itself.
 * Both ask decodeError, which keeps the outcome under the resolved path, so a bad file is decoded
 * once yet reported at each place that uses it.
 */
#include "app/lint/Resources.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Image.h"
#include "io/Babel.h"

namespace ebrin::app::lint {

namespace {

const char* kindName(Resources::Kind kind) { return kind == Resources::Kind::Picture ? "picture" : "sound"; }

// The whole file, as the sound engine's decoder would play it to its end.
std::string soundError(const std::string& file) {
    std::string error;
    std::unique_ptr<engine::AudioDecoder> decoder = engine::AudioDecoder::open(file, engine::PcmFormat(), error);
    if (!decoder) return error;
    std::size_t bytes = 0;
    // The callback only counts the bytes and returns true to go on, so a fault late in the file is
    // met too.
    if (!decoder->decode([&](const std::uint8_t*, std::size_t n) { return (bytes += n), true; }, error)) return error;
    return bytes == 0 ? "no sound in it" : "";
}

}  // namespace

void Resources::check(const std::string& path, Kind kind, const std::string& file, int line) {
    const auto resolved = Babel::getInstance()->tryFind(path);
    if (resolved.isLeft()) {
        findings_.error(file, line, std::string(kindName(kind)) + " \"" + path + "\" does not resolve: " + resolved.error());
        return;
    }
    const std::string& error = decodeError(resolved.answer(), kind);
    if (!error.empty())
        findings_.error(file, line, resolved.answer() + " does not decode as a " + kindName(kind) + ": " + error);
}

void Resources::checkFixed(const std::string& path, Kind kind, const std::string& screen) {
    const std::string what = std::string("the reader loads this ") + kindName(kind) + " by name (" + screen + ")";
    const auto resolved = Babel::getInstance()->tryFind(path);
    if (resolved.isLeft()) {
        findings_.error("common/" + path, 0, what + ", and neither the language's folder nor common/ has it");
        return;
    }
    const std::string& error = decodeError(resolved.answer(), kind);
    if (!error.empty()) findings_.error(resolved.answer(), 0, what + ", and it does not decode: " + error);
}

const std::string& Resources::decodeError(const std::string& resolved, Kind kind) {
    const auto known = decoded_.find(resolved);
    // An empty text is a remembered success, so good files are not decoded again either.
    if (known != decoded_.end()) return known->second;
    const std::string full = engine::FileUtils::getInstance()->fullPathForFilename(resolved);
    std::string error;
    if (kind == Kind::Picture) {
        const engine::DecodedImage image = engine::decodeImageFile(full);
        // An empty error would mean success, so a failure that gives no reason gets a word of its
        // own.
        if (!image) error = image.error.empty() ? "unreadable" : image.error;
    } else {
        error = soundError(full);
    }
    // The reference returned points into the map, whose entries stay in place when others are
    // added.
    return decoded_[resolved] = error;
}

}  // namespace ebrin::app::lint
