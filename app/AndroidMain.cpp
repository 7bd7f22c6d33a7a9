// The native entry point on Android: SDL's activity glue loads libmain.so and
// calls SDL_main on its own thread, which SDL has attached to the Java VM.
// Elsewhere main.cpp is the entry point and this file is not built.
#if defined(__ANDROID__)

#include <SDL_main.h>

#include "app/Shell.h"
#include "platform/android/NativeEntry.h"

int SDL_main(int argc, char* argv[]) { return ebrin::enterNative("SDL_main", argc, argv, &ebrin::app::main); }

#endif
