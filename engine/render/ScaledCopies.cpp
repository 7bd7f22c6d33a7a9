/*
 * Keeps ready-scaled copies of picture areas in a map keyed by picture, area, size and mirroring.
 * make fills an entry, find looks it up, shown stamps it with the current frame number, and
 * endFrame drops old copies and moves that number on. bytes_ has to change with each entry added
 * or removed, since the budget is enforced from it.
 */
#include "engine/render/ScaledCopies.h"

#include "engine/core/Log.h"
#include "engine/render/Image.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace engine {

bool ScaledCopies::Key::operator==(const Key& o) const {
    return texture == o.texture && SDL_RectEquals(&texels, &o.texels) && width == o.width && height == o.height &&
           flip == o.flip;
}

std::size_t ScaledCopies::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.texture);
    // Takes in the fields that operator== compares. A new field of Key must go into operator==;
    // here it just spreads the entries better.
    for (int v : {k.texels.x, k.texels.y, k.texels.w, k.texels.h, k.width, k.height, k.flip})
        h = h * 1000003u ^ static_cast<std::size_t>(static_cast<unsigned>(v));
    return h;
}

SDL_Texture* ScaledCopies::find(const Key& key) const {
    const auto it = entries_.find(key);
    // The key holds a bare address, so a copy whose picture is gone is not handed out even while
    // its entry remains.
    return it != entries_.end() && !it->second.texture.expired() ? it->second.copy : nullptr;
}

void ScaledCopies::shown(const Key& key) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) it->second.lastShown = frame_;
}

SDL_Texture* ScaledCopies::make(const Key& key, const TexturePtr& texture) {
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // The same address may belong to a newer picture than the copy's.
        if (it->second.texture.lock() == texture) {
            it->second.lastShown = frame_;
            return it->second.copy;
        }
        drop(it);
    }
    // Four bytes a pixel: 4096x2048 comes to exactly 32 MiB and is still allowed.
    const std::size_t bytes = static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height) * 4;
    if (!texture || key.width <= 0 || key.height <= 0 || bytes > kBudgetBytes) return nullptr;
    SDL_Texture* source = texture->sdlTexture(renderer_);
    if (!source) return nullptr;
    SDL_Texture* copy = SDL_CreateTexture(renderer_, kPixelFormat, SDL_TEXTUREACCESS_TARGET, key.width, key.height);
    if (!copy) {
        logWarning("ScaledCopies::make: no copy of \"%s\" at %dx%d: %s", texture->name().c_str(), key.width,
                   key.height, SDL_GetError());
        return nullptr;
    }
    // Remembered so that drawing can go back to the target that was set before.
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, copy);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    // The picture's own pixels, alpha included: colour, opacity and blending
    // apply when the copy is drawn.
    SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source, 255, 255, 255);
    SDL_SetTextureAlphaMod(source, 255);
    if (key.flip == SDL_FLIP_NONE)
        SDL_RenderCopy(renderer_, source, &key.texels, nullptr);
    else
        SDL_RenderCopyEx(renderer_, source, &key.texels, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(key.flip));
    SDL_SetRenderTarget(renderer_, target);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    // No entry has this key here, as a stale one was dropped above, so its bytes are counted once.
    Entry& entry = entries_[key];
    entry.texture = texture;
    entry.copy = copy;
    entry.bytes = bytes;
    entry.lastShown = frame_;
    bytes_ += bytes;
    return copy;
}

void ScaledCopies::drop(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    SDL_DestroyTexture(it->second.copy);
    bytes_ -= it->second.bytes;
    entries_.erase(it);
}

void ScaledCopies::endFrame() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = it->second;
        // A copy last shown in frame 10 survives the end of frame 130 and goes at the end of frame
        // 131.
        if (e.texture.expired() || frame_ - e.lastShown > kKeptFrames)
            drop(it++);
        else
            ++it;
    }
    if (bytes_ > kBudgetBytes) {
        std::vector<std::pair<unsigned long, Key>> byAge;
        // The keys are copied, since drop destroys the ones in the map.
        for (const auto& [key, e] : entries_) byAge.emplace_back(e.lastShown, key);
        std::sort(byAge.begin(), byAge.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [shown, key] : byAge) {
            if (bytes_ <= kBudgetBytes) break;
            drop(entries_.find(key));
        }
    }
    // Advances last, so copies made before the next drawing already carry that frame's number.
    ++frame_;
}

void ScaledCopies::clear() {
    // Does not call drop, which would erase entries from the map during this loop.
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.copy);
    entries_.clear();
    bytes_ = 0;
}

}  // namespace engine
