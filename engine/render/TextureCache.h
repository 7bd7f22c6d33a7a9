#pragma once
// One texture per picture file: however many sprites show a file, it is read
// and decoded once. Pictures stay cached until purged (a scene change is the
// natural moment) or until nothing but the cache holds them and
// removeUnusedTextures() runs.

#include "engine/render/Texture.h"

#include <string>
#include <unordered_map>

namespace engine {

class TextureCache {
public:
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

    void removeUnusedTextures();
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }
    // Number of files decoded since start: lets tests prove a second load came from the cache.
    std::size_t loadCount() const { return loads_; }

private:
    TextureCache() = default;
    std::unordered_map<std::string, TexturePtr> textures_;
    std::size_t loads_ = 0;
};

}  // namespace engine
