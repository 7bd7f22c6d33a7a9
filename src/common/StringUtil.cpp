/*
 * Turns numbers into text and compares, joins, splits and measures strings byte by byte. The
 * integer toString overloads end in two helpers that choose a printf format by radix and throw an
 * Exception for a radix other than 0, 8, 10 or 16. The split functions pass their delimiters to
 * one scanner, which drops empty pieces.
 */
#include "common/StringUtil.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/Exception.h"
#include "common/Format.h"

namespace ebrin {

namespace {

[[noreturn]] void unknownRadix(int radix) { EBRIN_THROW("[BUG] Unknwon radix: %d", radix); }

std::string signedToString(long long value, int radix) {
  switch (radix) {
    case 0:
    case 10:
      return format("%lld", value);
    case 8:
      return format("0%llo", static_cast<unsigned long long>(value));
    case 16:
      return format("0x%llx", static_cast<unsigned long long>(value));
    default:
      unknownRadix(radix);
  }
}

std::string unsignedToString(unsigned long long value, int radix) {
  switch (radix) {
    case 0:
    case 10:
      return format("%llu", value);
    case 8:
      return format("0%llo", value);
    case 16:
      return format("0x%llx", value);
    default:
      unknownRadix(radix);
  }
}

// Octal and hexadecimal show the bits of the value's own width, so a negative
// int prints as 0xffffffff rather than sixteen f's.
template <typename Signed>
std::string narrowSignedToString(Signed value, int radix) {
  using Unsigned = std::make_unsigned_t<Signed>;
  // Converting to the unsigned type of equal width before widening stops sign extension: a signed
  // char of -1 in radix 16 gives "0xff". Radix 0 and 10 keep the sign, and an unknown radix throws
  // further down.
  if (radix == 8 || radix == 16) {
    return unsignedToString(static_cast<Unsigned>(value), radix);
  }
  return signedToString(value, radix);
}

template <typename Float>
std::string floatToString(Float value) {
  if (std::isnan(value)) {
    return "nan";
  }
  if (std::isinf(value)) {
    return value < 0 ? "-infinity" : "infinity";
  }
  // %f keeps six decimals, so 0.1 becomes "0.100000" and 0.0000001 becomes "0.000000".
  return format("%f", static_cast<double>(value));
}

// ASCII case change only: bytes of UTF-8 sequences are never letters here.
std::string shiftLetters(const std::string& s, char first, char last, int shift) {
  std::string out = s;
  for (char& c : out) {
    if (c >= first && c <= last) {
      c = static_cast<char>(c + shift);
    }
  }
  return out;
}

}  // namespace

std::string toString(const char& value, int radix) {
  // Going through signed char gives the same number whether plain char is signed or not: 'A' gives
  // "65" and byte 0xE3 gives "-29" in decimal.
  return narrowSignedToString(static_cast<signed char>(value), radix);
}
std::string toString(const signed char& value, int radix) {
  return narrowSignedToString(value, radix);
}
std::string toString(const int& value, int radix) { return narrowSignedToString(value, radix); }
std::string toString(const long& value, int radix) { return narrowSignedToString(value, radix); }
std::string toString(const long long& value, int radix) { return signedToString(value, radix); }
std::string toString(const unsigned char& value, int radix) {
  return unsignedToString(value, radix);
}
std::string toString(const unsigned int& value, int radix) {
  return unsignedToString(value, radix);
}
std::string toString(const unsigned long& value, int radix) {
  return unsignedToString(value, radix);
}
std::string toString(const unsigned long long& value, int radix) {
  return unsignedToString(value, radix);
}

std::string toString(float value) { return floatToString(value); }
std::string toString(double value) { return floatToString(value); }
std::string toString(bool value) { return value ? "true" : "false"; }

std::string join(const std::vector<std::string>& parts) { return join(parts, std::string()); }

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
  std::size_t size = 0;
  for (const auto& part : parts) {
    // Counts one separator more than is written; the sum only sizes the reservation.
    size += part.size() + separator.size();
  }
  std::string joined;
  joined.reserve(size);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      joined += separator;
    }
    joined += parts[i];
  }
  return joined;
}

// Length in bytes of the common prefix: "abc" and "abd" give 2. It can end inside a multi-byte
// character.
std::size_t matchString(const std::string& a, const std::string& b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < limit && a[i] == b[i]) {
    ++i;
  }
  return i;
}

std::string randomString(unsigned count) {
  static constexpr char kAlphabet[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // sizeof includes the terminating zero, hence the subtraction; the check ties the alphabet to
  // the 62 in the modulo below.
  static_assert(sizeof kAlphabet - 1 == 62);
  std::string s;
  s.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    s += kAlphabet[lrand48() % 62];
  }
  return s;
}

std::string toLower(const std::string& s) { return shiftLetters(s, 'A', 'Z', 'a' - 'A'); }

std::string toUpper(const std::string& s) { return shiftLetters(s, 'a', 'z', 'A' - 'a'); }

bool startsWith(const std::string& s, const std::string& prefix) {
  return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first: with a longer suffix the subtraction would wrap around and
  // compare would throw std::out_of_range.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::size_t strlenUTF8(const std::string& s) {
  std::size_t i = 0;
  if (s.size() > 2 && static_cast<unsigned char>(s[0]) == 0xEF &&
      static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF) {
    i = 3;
  }
  std::size_t count = 0;
  while (i < s.size()) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    std::size_t width = 1;
    // A lead byte's run of high one bits is taken as the sequence length: 0xE3 is 11100011, so the
    // width is 3. ASCII and stray continuation bytes step by one. Nothing is validated, and a
    // sequence cut off at the end still counts as one.
    if (lead >= 0xC0) {
      width = 0;
      for (unsigned char bits = lead; bits & 0x80; bits = static_cast<unsigned char>(bits << 1)) {
        ++width;
      }
    }
    i += width;
    ++count;
  }
  return count;
}

namespace internal {

std::vector<std::string> split(const std::string& s, const std::string* delimiters,
                               std::size_t count) {
  std::vector<std::string> pieces;
  // Next occurrence of each delimiter at or after the current position; found
  // once and reused until the position passes it, so each delimiter scans the
  // text about once.
  std::vector<std::size_t> next(count, 0);
  std::vector<bool> known(count, false);
  std::size_t position = 0;
  while (position <= s.size()) {
    std::size_t best = std::string::npos;
    std::size_t bestLength = 0;
    for (std::size_t d = 0; d < count; ++d) {
      const std::string& delimiter = delimiters[d];
      // An empty delimiter would match at the current position with length 0, and the scan would
      // never advance.
      if (delimiter.empty()) {
        continue;
      }
      if (!known[d] || (next[d] != std::string::npos && next[d] < position)) {
        next[d] = s.find(delimiter, position);
        known[d] = true;
      }
      if (next[d] < best) {
        best = next[d];
        bestLength = delimiter.size();
      }
    }
    if (best == std::string::npos) {
      if (position < s.size()) {
        pieces.push_back(s.substr(position));
      }
      break;
    }
    // With "a,,b" and ",", the first match pushes "a" and moves the position to 2; the second
    // match is at 2 itself, so nothing is pushed; "b" is then left as the tail.
    if (best > position) {
      pieces.push_back(s.substr(position, best - position));
    }
    position = best + bestLength;
  }
  return pieces;
}

}  // namespace internal

std::vector<std::string> split(const std::string& s, const std::string& delimiter) {
  // internal::split skips empty delimiters and would return a non-empty text as one piece; here
  // the result is no pieces at all.
  if (delimiter.empty()) {
    return {};
  }
  return internal::split(s, &delimiter, 1);
}

std::vector<std::string> splitSpace(const std::string& s) {
  static const std::string kSpaces[] = {" ", "\xE3\x80\x80"};
  return internal::split(s, kSpaces, 2);
}

std::vector<std::string> splitLine(const std::string& s) {
  static const std::string kBreaks[] = {"\n", "\r"};
  // "\r\n" is two breaks with an empty piece between them, so it acts as one; blank lines vanish
  // too.
  return internal::split(s, kBreaks, 2);
}

std::string demangle(const std::type_info& type) {
  const char* mangled = type.name();
  if (*mangled == '*') {
    ++mangled;
  }
  int status = 0;
  // The demangler allocates its result with malloc, so free releases it; the return below copies
  // the text first.
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status != 0 || !readable) {
    return mangled;
  }
  return readable.get();
}

}  // namespace ebrin
