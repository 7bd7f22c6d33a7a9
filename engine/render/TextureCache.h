#pragma once
// One texture per picture file: however many sprites show a file, it is read
// and decoded once. A picture nothing shows any more stays cached for a quick
// return, within a budget: past it, the unused pictures asked for longest ago
// are dropped as new ones load, so a long reading session does not keep every
// picture it ever showed. The purges (removeUnusedTextures, removeAllTextures)
// drop them at once.

#include "engine/render/Texture.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
    // Bytes of pixels kept for pictures that nothing shows: about six
    // full-screen pictures of the 1136 x 640 design, enough to come back to
    // the last backgrounds and faces without decoding them again, and small
    // beside the memory a phone leaves an app (the pictures on screen come
    // on top of it).
    static constexpr std::size_t kDefaultUnusedBudget = std::size_t{16} << 20;

    static TextureCache& getInstance();

    // The texture of a file, loaded on first request. `path` is a full path
    // (resolve search paths first). nullptr, with the reason logged, when the
    // file is missing or is not a picture.
    TexturePtr addImage(const std::string& path);

    // A texture already loaded for that path, or nullptr.
    TexturePtr getTextureForKey(const std::string& path) const;

    // Decodes picture bytes (downloaded or embedded). Not cached: the bytes
    // have no path. nullptr, with the reason logged, on failure.
    static TexturePtr fromBytes(const void* bytes, std::size_t size, const std::string& name = "<bytes>");

    void setUnusedBudget(std::size_t bytes) { unusedBudget_ = bytes; }
    std::size_t getUnusedBudget() const { return unusedBudget_; }

    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }
    // Number of files decoded since start: lets tests prove a second load came from the cache.
    std::size_t loadCount() const { return loads_; }

private:
    struct Entry {
        TexturePtr texture;
        std::uint64_t lastUse = 0;
    };

    TextureCache() = default;
    // Drops the unused pictures asked for longest ago until the rest fit the budget.
    void trimUnused();

    std::unordered_map<std::string, Entry> textures_;
    std::size_t loads_ = 0;
    std::uint64_t uses_ = 0;
    std::size_t unusedBudget_ = kDefaultUnusedBudget;
};

}  // namespace engine
