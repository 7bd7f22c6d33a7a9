/*
 * Walks UTF-8 text in two ways. Counting and cutting step with characterBytes(), which looks only
 * at the lead byte and its continuation bytes and moves on by at least one byte, so their loops
 * end on any input. decode() is strict and also checks the value it has put together.
 */
#include "engine/ui/Utf8.h"

namespace engine::utf8 {
namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length in bytes of the character starting at `i`.
std::size_t characterBytes(const std::string& text, std::size_t i) {
  // Unsigned, since a plain char may be negative from 0x80 on and would fail the comparisons.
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
  // A sequence cut short counts byte by byte: E2 82 at the end of the text is two characters.
  return n == expected ? n : 1;
}

}  // namespace

std::size_t decode(const std::string& text, std::size_t i, char32_t& cp) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = b(i);
  std::size_t len = 0;
  // The smallest value that needs this length; anything below it is an overlong form.
  char32_t min = 0;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // Checked first, so the loop cannot read past the end.
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    if (!isContinuation(b(i + k))) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The reverse of decode(): the lead byte takes the top bits, then six go into each following byte.
void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t length(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += characterBytes(text, i)) ++count;
  return count;
}

std::string prefix(const std::string& text, std::size_t characters) {
  std::size_t i = 0;
  // Asking for more characters than there are gives the whole text.
  for (std::size_t n = 0; n < characters && i < text.size(); ++n) i += characterBytes(text, i);
  return text.substr(0, i);
}

std::string dropLast(const std::string& text) {
  std::size_t last = 0;
  // Ends with the start of the final character; an empty text stays empty.
  for (std::size_t i = 0; i < text.size(); i += characterBytes(text, i)) last = i;
  return text.substr(0, last);
}

std::string singleLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Dropping single bytes cannot split a character, as multi-byte sequences use only bytes from
    // 0x80 up. Nothing takes their place: "a\tb" becomes "ab".
    if (byte < 0x20 || byte == 0x7F) continue;
    out.push_back(c);
  }
  return out;
}

}  // namespace engine::utf8
