// Text helpers for what readers send and what pages show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ebrin::server {

// Characters as the reader counts them for its length limits: a leading
// byte-order mark is skipped, a lead byte with k high bits starts a k-byte
// character and a stray continuation byte counts as one character. The
// server refuses invalid UTF-8 anyway, so for what it stores this is the
// number of code points the reader saw in its field.
std::size_t countCharacters(std::string_view text);

// Nothing but white space (Unicode's, the ideographic space and the
// zero-width ones included), or nothing at all; text that is not
// well-formed UTF-8 is not blank.
bool isBlank(std::string_view text);

// Without the spaces and tabs at either end (the optional white space
// around HTTP header values and their elements).
std::string_view trimSpaces(std::string_view text);

// ASCII letters in lower case, every other byte as it is (header values,
// file extensions).
std::string lowerAscii(std::string_view text);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Decimal digits with an optional leading '-', within [min, max]; nothing
// else (no spaces, no '+', no leading zeros beyond a lone "0").
std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max);

// For text placed in HTML element content or a quoted attribute.
std::string escapeHtml(std::string_view text);

// The value of one hexadecimal digit (either case), or -1.
int hexDigitValue(char c);

// Percent-decoding of a query or form component, where '+' is a space (in
// a path it is itself). Returns nothing for a '%' not followed by two hex
// digits.
std::optional<std::string> decodeComponent(std::string_view text, bool plusIsSpace = true);

// Percent-encoding of one URL path segment (RFC 3986 unreserved kept).
std::string encodePathSegment(std::string_view text);

// "2024-05-01T12:00:00Z" for milliseconds since the Unix epoch.
std::string utcTimestamp(std::int64_t ms);

// The request target with the value of every "secret" query parameter
// replaced, so that access logs never carry a reader's key.
std::string redactTarget(std::string_view target);

}  // namespace ebrin::server
