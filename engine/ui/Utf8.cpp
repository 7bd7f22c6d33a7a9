#include "engine/ui/Utf8.h"

namespace engine::utf8 {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length in bytes of the character starting at `i`.
std::size_t characterBytes(const std::string& text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t expected = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    expected = 4;
  } else if (lead >= 0xE0) {
    expected = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    expected = 2;
  }
  std::size_t n = 1;
  while (n < expected && i + n < text.size() && isContinuation(static_cast<unsigned char>(text[i + n]))) ++n;
  return n == expected ? n : 1;
}

}  // namespace

std::size_t length(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += characterBytes(text, i)) ++count;
  return count;
}

std::string prefix(const std::string& text, std::size_t characters) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < characters && i < text.size(); ++n) i += characterBytes(text, i);
  return text.substr(0, i);
}

std::string dropLast(const std::string& text) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < text.size(); i += characterBytes(text, i)) last = i;
  return text.substr(0, last);
}

std::string singleLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace engine::utf8
