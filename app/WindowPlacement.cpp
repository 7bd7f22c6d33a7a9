/*
 * Carries the window's rectangle between runs: restore fills the render options before the window
 * is created, track copies the live rectangle into last_, and save writes that copy to the
 * settings store.
 */
#include "app/WindowPlacement.h"

#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "io/SettingsKeys.h"

#include <cstdio>

namespace ebrin::app {

void WindowPlacement::restore(engine::RenderOptions& options, bool withSize) {
    const std::string kept = engine::SettingsStore::getInstance()->getStringForKey(keys::kWindowKey, "");
    int x = 0, y = 0, w = 0, h = 0;
    char rest = 0;
    // The final %c catches trailing text: "10 20 800 600" converts 4 items and passes, "10 20 800
    // 600x" converts 5 and leaves options untouched.
    if (kept.empty() || std::sscanf(kept.c_str(), "%d %d %d %d%c", &x, &y, &w, &h, &rest) != 4 || !isUsableSize(w, h))
        return;
    options.placed = true;
    options.x = x;
    options.y = y;
    if (withSize) {
        options.windowWidth = w;
        options.windowHeight = h;
    }
    engine::logDebug("window: %dx%d at (%d, %d) as last time", w, h, x, y);
}

void WindowPlacement::track(SDL_Window* window) {
    // Skipping these states keeps the last windowed rectangle, so a run that ends in full screen
    // still saves it.
    if (window == nullptr || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) != 0) return;
    SDL_GetWindowPosition(window, &last_.x, &last_.y);
    SDL_GetWindowSize(window, &last_.w, &last_.h);
    seen_ = true;
}

void WindowPlacement::save() const {
    if (!seen_) return;
    char text[64];
    // Four ints of at most 11 characters, three spaces and the terminator need 48 bytes.
    std::snprintf(text, sizeof text, "%d %d %d %d", last_.x, last_.y, last_.w, last_.h);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    store->setStringForKey(keys::kWindowKey, text);
    store->flush();
}

void WindowPlacement::toggleFullScreen(SDL_Window* window) {
    if (window == nullptr) return;
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers both kinds of full
    // screen.
    const bool on = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) == 0;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        engine::logWarning("window: cannot switch full screen %s: %s", on ? "on" : "off", SDL_GetError());
        return;
    }
    engine::log("window: full screen %s", on ? "on" : "off");
}

}  // namespace ebrin::app
