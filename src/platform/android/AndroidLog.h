#pragma once
// The Android system log under a tag of the caller's choosing, for the lines
// that belong under a tag of their own (the engine's log writes under one
// tag). Any thread. Built without Android (the bridge's tests on a desktop
// JVM), the line goes to the engine's log as "tag: text".

#include "engine/core/Log.h"

namespace ebrin {

void writeAndroidLog(engine::LogLevel level, const char* tag, const char* text);

}  // namespace ebrin
