/*
 * Gathers the changed parts of a frame as a short list of rectangles that never overlap. reset()
 * sets the frame and must come first, since add() cuts each rectangle to it and drops what falls
 * outside.
 */
#include "engine/render/DamageRegion.h"

#include <limits>

namespace engine {

namespace {

long areaOf(const SDL_Rect& r) { return static_cast<long>(r.w) * r.h; }

SDL_Rect bothOf(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect out;
    SDL_UnionRect(&a, &b, &out);
    return out;
}

}  // namespace

void DamageRegion::reset(const SDL_Rect& frame) {
    frame_ = frame;
    rects_.clear();
}

void DamageRegion::add(const SDL_Rect& rect) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&rect, &frame_, &r)) return;
    // What r overlaps joins it, until it overlaps nothing left.
    for (std::size_t i = 0; i < rects_.size();) {
        if (SDL_HasIntersection(&r, &rects_[i])) {
            r = bothOf(r, rects_[i]);
            rects_[i] = rects_.back();
            rects_.pop_back();
            // r has grown and may now touch rectangles already passed, so the search restarts.
            i = 0;
        } else {
            ++i;
        }
    }
    rects_.push_back(r);
    if (rects_.size() <= kMaxRects) return;
    std::size_t a = 0, b = 1;
    long least = std::numeric_limits<long>::max();
    for (std::size_t i = 0; i < rects_.size(); ++i) {
        for (std::size_t j = i + 1; j < rects_.size(); ++j) {
            // The unchanged area a merge would add: two 10x10 squares 10 apart give 300 - 200 =
            // 100.
            const long extra = areaOf(bothOf(rects_[i], rects_[j])) - areaOf(rects_[i]) - areaOf(rects_[j]);
            if (extra < least) {
                least = extra;
                a = i;
                b = j;
            }
        }
    }
    const SDL_Rect merged = bothOf(rects_[a], rects_[b]);
    // b is greater than a, so erasing it first keeps a valid.
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(b));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(a));
    // The merged rectangle may overlap others, so it goes through the same joining again.
    add(merged);
}

// Without overlaps, the summed area reaches the frame's only when all of it is covered.
bool DamageRegion::coversFrame() const { return !rects_.empty() && area() >= areaOf(frame_); }

long DamageRegion::area() const {
    long sum = 0;
    for (const SDL_Rect& r : rects_) sum += areaOf(r);
    return sum;
}

}  // namespace engine
