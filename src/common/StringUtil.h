#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

namespace ebrin {

// Numbers as text. Radix 0 or 10 is decimal, 8 is octal with a leading "0",
// 16 is lower-case hexadecimal with "0x"; any other radix throws Exception.
// A char is printed as a signed number.
std::string toString(const char& value, int radix = 10);
std::string toString(const signed char& value, int radix = 10);
std::string toString(const int& value, int radix = 10);
std::string toString(const long& value, int radix = 10);
std::string toString(const unsigned char& value, int radix = 10);
std::string toString(const unsigned int& value, int radix = 10);
std::string toString(const unsigned long& value, int radix = 10);
std::string toString(const long long& value, int radix = 10);
std::string toString(const unsigned long long& value, int radix = 10);

// "nan", "infinity", "-infinity", or six decimals.
std::string toString(float value);
std::string toString(double value);
std::string toString(bool value);

std::string join(const std::vector<std::string>& parts);
std::string join(const std::vector<std::string>& parts, const std::string& separator);

// Length of the common prefix of a and b.
std::size_t matchString(const std::string& a, const std::string& b);

// count characters of [a-zA-Z0-9] from the process-wide lrand48 generator
// (not seeded here). Not for secrets.
std::string randomString(unsigned count);

// ASCII letters only; every other byte is kept.
std::string toLower(const std::string& s);
std::string toUpper(const std::string& s);

bool startsWith(const std::string& s, const std::string& prefix);
bool endsWith(const std::string& s, const std::string& suffix);

// Characters of UTF-8 text; a leading byte-order mark is not counted, a stray
// continuation byte counts as one character.
std::size_t strlenUTF8(const std::string& s);

// Pieces between delimiters. Empty pieces are never produced, so leading,
// trailing and repeated delimiters vanish. An empty delimiter gives no pieces.
std::vector<std::string> split(const std::string& s, const std::string& delimiter);
// Split at ASCII spaces and ideographic spaces (U+3000).
std::vector<std::string> splitSpace(const std::string& s);
// Split at line feeds and carriage returns; blank lines vanish.
std::vector<std::string> splitLine(const std::string& s);

namespace internal {
// At each position the earliest delimiter wins; of two starting at the same
// place, the one earlier in the array. Empty delimiters are ignored.
std::vector<std::string> split(const std::string& s, const std::string* delimiters,
                               std::size_t count);
}  // namespace internal

// The readable name of a type, as the C++ runtime spells it.
std::string demangle(const std::type_info& type);

}  // namespace ebrin
