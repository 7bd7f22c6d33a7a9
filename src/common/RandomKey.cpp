/*
 * Draws 16 bytes from the kernel's generator and spells each as two hex digits, high half first,
 * so 0x3f becomes "3f".
 */
#include "common/RandomKey.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>

namespace ebrin {

namespace {
constexpr std::size_t kKeyBytes = 16;  // 128 bits
}

std::string randomKey() {
  unsigned char bytes[kKeyBytes];
  std::size_t filled = 0;
  while (filled < kKeyBytes) {
    // getrandom may return fewer bytes than asked, so each pass requests only the remainder.
    const ssize_t got = getrandom(bytes + filled, kKeyBytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::string();
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(kKeyBytes * 2);
  for (unsigned char b : bytes) {
    key += kHex[b >> 4];
    key += kHex[b & 0x0F];
  }
  return key;
}

}  // namespace ebrin
