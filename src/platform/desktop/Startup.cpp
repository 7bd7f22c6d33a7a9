#include <string>

#include "platform/Platform.h"

namespace ebrin::platform {

void onStartup(const std::string& projectId) {
  (void)projectId;
}

}  // namespace ebrin::platform
