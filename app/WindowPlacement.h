#pragma once
// The reader's window between runs: its size and its place on the desktop
// are kept in the settings store under "kWindowKey" ("x y width height"),
// and the next run opens the window there. Full screen is a state of the
// run, not remembered: the size kept is the window's own. Main thread.

#include "engine/render/SdlRenderer.h"

#include <SDL.h>

namespace ebrin::app {

class WindowPlacement {
public:
    // The size and place of the last run into `options`; the size only when
    // `withSize` (the command line did not choose one).
    static void restore(engine::RenderOptions& options, bool withSize);

    // Follows the window while it is not full screen (call on moves and resizes).
    void track(SDL_Window* window);
    // Stores what track saw last; nothing when it saw nothing.
    void save() const;

    // Whether a window or frame may take w × h points: 16 to 16384 a side.
    static bool isUsableSize(int w, int h) { return w >= 16 && h >= 16 && w <= 16384 && h <= 16384; }

    // Full screen on or off, as the window is now; a refusal is logged.
    static void toggleFullScreen(SDL_Window* window);

private:
    SDL_Rect last_{0, 0, 0, 0};
    bool seen_ = false;
};

}  // namespace ebrin::app
