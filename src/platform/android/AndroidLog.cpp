/*
 * Writes one line to the Android log under the caller's tag, or to the engine's log in other
 * builds.
 */
#include "platform/android/AndroidLog.h"

#if defined(__ANDROID__)
#include <android/log.h>
#endif

namespace ebrin {

void writeAndroidLog(engine::LogLevel level, const char* tag, const char* text) {
#if defined(__ANDROID__)
  int priority = ANDROID_LOG_INFO;
  switch (level) {
    case engine::LogLevel::Debug:
      priority = ANDROID_LOG_DEBUG;
      break;
    case engine::LogLevel::Warning:
      priority = ANDROID_LOG_WARN;
      break;
    case engine::LogLevel::Error:
      priority = ANDROID_LOG_ERROR;
      break;
    // None is no filter here: such a line is still written, at the info priority set above.
    case engine::LogLevel::Info:
    case engine::LogLevel::None:
      break;
  }
  __android_log_write(priority, tag, text);
#else
  engine::logAt(level, "%s: %s", tag, text);
#endif
}

}  // namespace ebrin
