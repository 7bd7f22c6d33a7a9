#pragma once

#include <cstddef>
#include <string>

namespace engine::utf8 {

// Characters are code points. Malformed bytes count as one character each,
// so nothing can make a count or a cut run past the end.

std::size_t length(const std::string& text);
// The first `characters` characters.
std::string prefix(const std::string& text, std::size_t characters);
// Without its last character.
std::string dropLast(const std::string& text);
// Without control characters (line breaks, tabs, escapes): what a one-line
// field keeps of pasted or typed text.
std::string singleLine(const std::string& text);

}  // namespace engine::utf8
