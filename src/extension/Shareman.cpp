#include "extension/Shareman.h"

#include "platform/Platform.h"

namespace ebrin {

void Shareman::post(SharemanType type, const std::string& text) {
  // Any value other than Facebook goes out as Twitter's code, as the platform expects.
  platform::share(type == SharemanType::Facebook ? 1 : 0, text);
}

}  // namespace ebrin
