#pragma once
// What a frame draws, in order: the commands the renderer records while the
// scene is walked and executes once the walk is over. Comparing a frame's
// list with the one before tells which pixels can have changed, whatever
// changed them (a node moved or faded, a label's new text, a widget that
// moves its content while it draws). Main thread.

#include "engine/render/DamageRegion.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <vector>

namespace engine {

// A point of a quad, in frame points (y up).
struct QuadPoint {
    float x, y;
    bool operator==(const QuadPoint& o) const { return x == o.x && y == o.y; }
};

struct DrawCommand {
    enum class Kind : Uint8 {
        Picture,     // a textured quad
        Fill,        // a solid quad
        BeginLayer,  // what follows goes to an offscreen layer...
        EndLayer,    // ...up to here
        Layer,       // the layer ended last, blended over the frame at color.a
    };
    Kind kind = Kind::Fill;
    TexturePtr texture;       // Picture (held: the next frame compares with it)
    QuadPoint corners[4]{};   // Picture, Fill: bottom-left, bottom-right, top-left, top-right
    SDL_FRect texels{};       // Picture: in texels, v down; a negative width or height mirrors
    SDL_Color color{};        // Picture: modulation; Fill: the colour; Layer: opacity in a
    bool clipped = false;     // drawing restricted to `clip` (pixels, y down)
    SDL_Rect clip{};
    SDL_Rect area{};          // the pixels it may change: its box within its clip

    // Draws the same pixels over the same pixels.
    bool operator==(const DrawCommand& o) const;
    bool operator!=(const DrawCommand& o) const { return !(*this == o); }
};

using DrawList = std::vector<DrawCommand>;

// Adds to `damage` the area of every command of `before` and of `after`
// that is not part of an order-keeping match between them: a pixel that no
// such command covers is drawn by equal commands in the same order in both
// frames, so it has not changed. Moved, new, gone and reordered commands are
// all found; a match is looked for up to kLookAhead commands ahead.
constexpr std::size_t kLookAhead = 16;
void addChanges(const DrawList& before, const DrawList& after, DamageRegion& damage);

}  // namespace engine
