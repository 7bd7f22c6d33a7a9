#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"

namespace engine {

TextureCache& TextureCache::getInstance() {
    static TextureCache cache;
    return cache;
}

TexturePtr TextureCache::addImage(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    DecodedImage image = decodeImageFile(path);
    ++loads_;
    if (!image) {
        logError("texture: cannot load \"%s\": %s", path.c_str(), image.error.c_str());
        return nullptr;
    }
    TexturePtr texture = Texture::create(std::move(image.surface), path);
    if (texture) textures_.emplace(path, texture);
    return texture;
}

TexturePtr TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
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
        if (it->second.use_count() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() { textures_.clear(); }

}  // namespace engine
