#pragma once
// Which SDL renderer a window gets. Main thread, after SDL video is up.
//
// An accelerated renderer pays off only when a GPU draws. Without one, Mesa
// rasterises GL on the CPU (llvmpipe: libLLVM, a thread per core, some 90 MB
// of memory) and draws this 2D scene several times slower than SDL's own
// software renderer. So a window draws in software when the machine shows
// no GPU device, or when the GL that the accelerated renderer got turns out
// to be a CPU rasteriser. The user's SDL_RENDER_DRIVER has the last word.
//
// SDL's software renderer shows its frames through the window's surface,
// which SDL itself would route through GL again on X11: drawing in software
// also turns that off (SDL_HINT_FRAMEBUFFER_ACCELERATION), unless the user
// set it.

#include <SDL.h>

namespace engine {

enum class WindowDrawing {
    Accelerated,  // try it, and check that a GPU draws (rasterisesOnCpu)
    AsAsked,      // the renderer SDL_RENDER_DRIVER names, unchecked
    Software,
};

// The first choice, made before the window is opened.
WindowDrawing chooseWindowDrawing();

// True when `renderer` draws through a GL that runs on the CPU.
bool rasterisesOnCpu(SDL_Renderer* renderer);

// Readies SDL for a software renderer on a window (before the window's
// surface is first made).
void prepareSoftwareWindow();

}  // namespace engine
