#pragma once
// Pictures that SDL's software renderer draws at another size than their
// own, or mirrored, kept ready at the size they are shown: drawing one is
// then a plain copy of pixels. That costs less than scaling the picture again
// every frame, and any part of it comes out as in the whole: SDL scales a
// picture cut by a clip from a part of its texels rounded to whole texels,
// which shifts what the cut part shows, so a frame redrawn in part would not
// match the same frame drawn whole.
//
// A copy stays while frames show it, then kKeptFrames drawn frames more (a
// picture that comes back soon is not scaled again), within kBudgetBytes: past
// it the copies shown longest ago go first. Main thread; owned by the
// renderer whose textures they are, and destroyed before it.

#include "engine/render/Texture.h"

#include <SDL.h>

#include <cstddef>
#include <unordered_map>

namespace engine {

class ScaledCopies {
public:
    static constexpr std::size_t kBudgetBytes = std::size_t{32} << 20;
    static constexpr unsigned long kKeptFrames = 120;

    // A picture's texels, at a size in pixels, mirrored or not.
    struct Key {
        const Texture* texture = nullptr;
        SDL_Rect texels{};
        int width = 0;
        int height = 0;
        int flip = SDL_FLIP_NONE;
        bool operator==(const Key& o) const;
    };

    explicit ScaledCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledCopies() { clear(); }
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // The copy for `key`, made now from `texture` when there is none yet
    // (this draws into a texture of its own: call it between frames' drawing,
    // the render target is restored). nullptr when it is larger than the
    // budget or SDL cannot make it: the picture is then scaled as it is drawn.
    SDL_Texture* make(const Key& key, const TexturePtr& texture);
    // The copy for `key` when there is one, nullptr otherwise.
    SDL_Texture* find(const Key& key) const;
    // The frame being drawn shows the picture of `key`: its copy is kept.
    void shown(const Key& key);
    // After a drawn frame: drops the copies not shown for kKeptFrames frames,
    // those of pictures that are gone, and the oldest beyond the budget.
    void endFrame();
    // Drops every copy (their pixels were lost, or the renderer goes away).
    void clear();

    std::size_t bytes() const { return bytes_; }
    std::size_t count() const { return entries_.size(); }

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        std::weak_ptr<Texture> texture;  // the picture, to know when it is gone
        SDL_Texture* copy = nullptr;
        std::size_t bytes = 0;
        unsigned long lastShown = 0;
    };

    void drop(std::unordered_map<Key, Entry, KeyHash>::iterator it);

    SDL_Renderer* renderer_;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::size_t bytes_ = 0;
    unsigned long frame_ = 0;
};

}  // namespace engine
