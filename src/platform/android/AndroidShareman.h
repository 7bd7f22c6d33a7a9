#pragma once
// Sharing on Android: the platform layer's Shareman opens the network's share
// function. Any thread.

#include <string>

namespace ebrin {

class AndroidShareman {
 public:
  // Hands `text` to Shareman.launch with the network code: 1 for Facebook
  // (network 1), 0 for any other value. Returns whether it was handed over
  // (false when the launcher cannot be found or throws; both are logged).
  static bool post(int network, const std::string& text);
};

}  // namespace ebrin
