#pragma once

#include <cstddef>
#include <string>

namespace engine::utf8 {

// Characters are code points. Malformed bytes count as one character each,
// so nothing can make a count or a cut run past the end.

std::size_t length(const std::string& text);
// The character at text[i] (i < size): its code point in `cp` and its length
// in bytes. A malformed or overlong sequence, a surrogate or a value past
// U+10FFFF gives 0 and leaves `cp` undefined.
std::size_t decode(const std::string& text, std::size_t i, char32_t& cp);
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append(std::string& out, char32_t cp);
// The first `characters` characters.
std::string prefix(const std::string& text, std::size_t characters);
// Without its last character.
std::string dropLast(const std::string& text);
// Without control characters (line breaks, tabs, escapes): what a one-line
// field keeps of pasted or typed text.
std::string singleLine(const std::string& text);

}  // namespace engine::utf8
