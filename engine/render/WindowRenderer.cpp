#include "engine/render/WindowRenderer.h"

#include <cctype>
#include <cstring>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dirent.h>
#include <unistd.h>
#endif

namespace engine {

namespace {

#if defined(__linux__) && !defined(__ANDROID__)
// A GPU that Mesa or NVIDIA's driver could draw with shows up as a device
// node; without any, every GL on this machine runs on the CPU.
bool hasGpuDevice() {
    if (access("/dev/nvidiactl", F_OK) == 0) return true;
    DIR* dri = opendir("/dev/dri");
    if (!dri) return false;
    bool found = false;
    while (const dirent* entry = readdir(dri)) {
        if (std::strncmp(entry->d_name, "card", 4) == 0 || std::strncmp(entry->d_name, "renderD", 7) == 0) {
            found = true;
            break;
        }
    }
    closedir(dri);
    return found;
}
#endif

}  // namespace

WindowDrawing chooseWindowDrawing() {
    // SDL reads SDL_RENDER_DRIVER from the environment as this hint.
    if (const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER); driver && *driver)
        return SDL_strcasecmp(driver, "software") == 0 ? WindowDrawing::Software : WindowDrawing::AsAsked;
#if defined(__linux__) && !defined(__ANDROID__)
    const char* video = SDL_GetCurrentVideoDriver();
    const bool desktop = video && (std::strcmp(video, "x11") == 0 || std::strcmp(video, "wayland") == 0);
    if (desktop && !hasGpuDevice()) return WindowDrawing::Software;
#endif
    return WindowDrawing::Accelerated;
}

bool rasterisesOnCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The GL renderers leave their context current on this thread.
    if (!SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    if (!name) return false;
    std::string lower(reinterpret_cast<const char*>(name));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software"})
        if (lower.find(cpu) != std::string::npos) return true;
    return false;
}

void prepareSoftwareWindow() {
    if (!SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace engine
