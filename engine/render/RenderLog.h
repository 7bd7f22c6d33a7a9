#pragma once
// Diagnostics of the renderer go through one function so that they land in
// the engine's log.
#include <SDL_log.h>
#define ENGINE_RENDER_LOG(...) SDL_Log(__VA_ARGS__)
