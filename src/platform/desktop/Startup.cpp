#include <string>

#include "engine/core/Log.h"
#include "platform/Platform.h"

namespace ebrin::platform {

// The desktop has no platform layer to tell; the hook only leaves a trace.
void onStartup(const std::string& projectId) {
  engine::logDebug("start-up hook: project %s", projectId.c_str());
}

}  // namespace ebrin::platform
