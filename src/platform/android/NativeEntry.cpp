/*
 * Leaves one debug line in the Android log, then hands control to the given program.
 */
#include "platform/android/NativeEntry.h"

#include "platform/android/AndroidLog.h"

namespace ebrin {

int enterNative(const char* entryPoint, int argc, char** argv, NativeProgram program) {
  writeAndroidLog(engine::LogLevel::Debug, "main", entryPoint);
  return program(argc, argv);
}

}  // namespace ebrin
