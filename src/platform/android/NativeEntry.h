#pragma once
// What the native entry point does when the Android shell starts the native
// part: once, on the shell's main thread (SDL's activity glue calls SDL_main
// in libmain.so, app/AndroidMain.cpp).

namespace ebrin {

// The reader's program: makes the single application object and runs it.
using NativeProgram = int (*)(int argc, const char* const* argv);

// Writes one debug line under the tag "main" naming the entry point, then
// runs the program; returns its exit status.
int enterNative(const char* entryPoint, int argc, char** argv, NativeProgram program);

}  // namespace ebrin
