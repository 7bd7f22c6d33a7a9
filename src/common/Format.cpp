#include "common/Format.h"

#include <cstdio>

namespace ebrin {

namespace {
constexpr std::size_t kBufferSize = 8192;
}

std::string formatv(const char* fmt, va_list args) {
  char buffer[kBufferSize];
  const int written = std::vsnprintf(buffer, sizeof buffer, fmt, args);
  if (written < 0) {
    return std::string();
  }
  // Up to the first zero byte: a "%c" of 0 ends the text, as it would in C.
  return std::string(buffer);
}

std::string formatv(const std::string& fmt, va_list args) {
  return formatv(fmt.c_str(), args);
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = formatv(fmt, args);
  va_end(args);
  return text;
}

}  // namespace ebrin
