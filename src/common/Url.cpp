/*
 * Escapes and unescapes bytes for URLs and form bodies, and checks web addresses. Both encoders
 * walk the input byte by byte and share appendEscaped; they differ in which bytes pass unchanged.
 * Both decoders run the same loop, with a flag for the treatment of "+". The URL encoder keeps "+"
 * and the form encoder writes a space as "+", so text has to go back through the decoder that
 * matches its encoder.
 */
#include "common/Url.h"

#include <array>
#include <string_view>

#include "common/Exception.h"
#include "common/StringUtil.h"

namespace ebrin::url {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

constexpr bool isAlphanumeric(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Computed at compile time, so encodePercent needs one look-up per byte. "%" is not among the kept
// characters: an input of "%41" comes out as "%2541", and encoding twice escapes twice.
constexpr std::array<bool, 256> percentKeptSet() {
  std::array<bool, 256> kept{};
  for (int c = 0; c < 256; ++c) {
    kept[c] = isAlphanumeric(static_cast<unsigned char>(c));
  }
  for (unsigned char c : std::string_view("-._~:/?#[]@!$&'()*+,;=")) {
    kept[c] = true;
  }
  return kept;
}

constexpr std::array<bool, 256> kPercentKept = percentKeptSet();

void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decode(const std::string& s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '%') {
      out += (plusIsSpace && c == '+') ? ' ' : c;
      continue;
    }
    // In "a%4" the "%" is at 1 and 1 + 2 reaches the size 3, so the result is "a4": the digit is
    // then copied as plain text.
    if (i + 2 >= s.size()) {
      continue;  // too short to be an escape: the "%" is dropped
    }
    const int high = hexValue(s[i + 1]);
    const int low = hexValue(s[i + 2]);
    if (high < 0 || low < 0) {
      EBRIN_THROW("Failed to decode percent: %s", s.c_str());
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

bool isHttpUrl(const std::string& s) {
  const std::string scheme = toLower(s.substr(0, 8));
  const std::size_t hostStart = startsWith(scheme, "https://") ? 8 : startsWith(scheme, "http://") ? 7 : 0;
  if (hostStart == 0 || hostStart >= s.size() || s[hostStart] == '/') {
    return false;
  }
  for (char c : s) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      return false;
    }
  }
  return true;
}

std::string encodePercent(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (kPercentKept[c]) {
      out += ch;
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string encodeURL(const std::string& s) { return encodePercent(s); }

std::string encodeForm(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == ' ') {
      out += '+';
    } else if (isAlphanumeric(c)) {
      out += ch;
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string decodePercent(const std::string& s) { return decode(s, false); }
std::string decodeForm(const std::string& s) { return decode(s, true); }

}  // namespace ebrin::url
