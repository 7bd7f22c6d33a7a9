/*
 * Keeps one shared texture per file path in a map and hands out shared pointers to it. A request
 * is answered from the map, or decodes the file, stores the texture and then trims what nobody
 * else holds. Use is judged by reference count: a count of one means the map alone owns the
 * texture. A counter stamped on an entry at each addImage, not a clock, gives the order for
 * trimming.
 */
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Only the cache holds it: no sprite shows it.
bool unused(const TexturePtr& texture) { return texture.use_count() == 1; }

}  // namespace

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TexturePtr TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) {
        it->second.lastUse = ++uses_;
        return it->second.texture;
    }
    DecodedImage image = decodeImageFile(path);
    // Counts failed decodes too. A failure is not remembered, so the next request reads the file
    // again.
    ++loads_;
    if (!image) {
        logError("texture: cannot load \"%s\": %s", path.c_str(), image.error.c_str());
        return nullptr;
    }
    TexturePtr texture = Texture::createFromFile(std::move(image.surface), path);
    if (!texture) return nullptr;
    textures_.emplace(path, Entry{texture, ++uses_});
    // Memory grows only here; the new picture is held by `texture` and stays.
    trimUnused();
    return texture;
}

void TextureCache::trimUnused() {
    std::vector<std::unordered_map<std::string, Entry>::iterator> idle;
    std::size_t idleBytes = 0;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (!unused(it->second.texture)) continue;
        idle.push_back(it);
        idleBytes += it->second.texture->bytes();
    }
    if (idleBytes <= unusedBudget_) return;
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) { return a->second.lastUse < b->second.lastUse; });
    for (auto& it : idle) {
        if (idleBytes <= unusedBudget_) break;
        // The size is read before the erase, which may free the texture; the other iterators in
        // the list stay valid. With a 16 MB budget and idle pictures of 10, 5 and 4 MB, oldest
        // first, dropping the first leaves 9 and the loop ends.
        idleBytes -= it->second.texture->bytes();
        textures_.erase(it);
    }
}

TexturePtr TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second.texture;
}

TexturePtr TextureCache::fromBytes(const void* bytes, std::size_t size, const std::string& name) {
    DecodedImage image = decodeImageBytes(bytes, size);
    if (!image) {
        logError("texture: cannot decode %s (%zu bytes): %s", name.c_str(), size, image.error.c_str());
        return nullptr;
    }
    return Texture::create(std::move(image.surface), name);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (unused(it->second.texture))
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace engine
