#pragma once
// The part of the frame a frame must draw again: a few pixel rectangles
// (y down, as SDL counts) that together cover every rectangle added, within
// the frame. Rectangles that overlap merge into their bounding box, and past
// kMaxRects the two whose merging adds the least area merge, so drawing and
// presenting it stays a handful of passes. Main thread; a value.

#include <SDL.h>

#include <vector>

namespace engine {

class DamageRegion {
public:
    static constexpr std::size_t kMaxRects = 8;

    explicit DamageRegion(const SDL_Rect& frame = SDL_Rect{0, 0, 0, 0}) : frame_(frame) {}

    // Starts again, empty, over a frame of this size.
    void reset(const SDL_Rect& frame);
    // Adds a rectangle (the part of it inside the frame).
    void add(const SDL_Rect& rect);
    // Covers the whole frame from now on.
    void addWholeFrame() { add(frame_); }

    bool empty() const { return rects_.empty(); }
    bool coversFrame() const;
    const std::vector<SDL_Rect>& rects() const { return rects_; }
    const SDL_Rect& frame() const { return frame_; }
    // Pixels covered (the rectangles do not overlap).
    long area() const;

private:
    SDL_Rect frame_;
    std::vector<SDL_Rect> rects_;
};

}  // namespace engine
