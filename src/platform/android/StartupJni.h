#pragma once
// The platform layer's start-up hook (Entrypoint). Any thread.

#include <string>

namespace ebrin {

// Calls Entrypoint.onStartup with the project identifier; nothing happens
// when the hook cannot be found.
void onStartupJNI(const std::string& projectId);

}  // namespace ebrin
