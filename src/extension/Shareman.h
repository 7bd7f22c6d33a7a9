#pragma once

#include <string>

namespace ebrin {

enum class SharemanType : int { Twitter = 0, Facebook = 1 };

// Hands a text to the platform's share function for a network. On the
// desktop the network's share page opens in the browser, the text URL-encoded;
// on Android the platform layer's share launcher takes it.
class Shareman {
 public:
  static void post(SharemanType type, const std::string& text);
};

}  // namespace ebrin
