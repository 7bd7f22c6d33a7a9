#pragma once

#include <string>

// Percent encoding for URLs (RFC 3986) and for form bodies
// (application/x-www-form-urlencoded).
namespace ebrin::url {

// Whether s is an absolute http or https URL with a host, free of spaces and
// control characters: the only addresses the system fetches or opens.
bool isHttpUrl(const std::string& s);

// Keeps the unreserved and reserved characters of RFC 3986, escapes every other
// byte as "%XX" (upper-case hexadecimal).
std::string encodePercent(const std::string& s);
std::string encodeURL(const std::string& s);

// A space becomes "+", letters and digits are kept, every other byte is "%XX".
std::string encodeForm(const std::string& s);

// "%XX" becomes the byte; a "%" without two bytes after it is dropped. A "%"
// followed by two bytes that are not hexadecimal digits throws Exception.
std::string decodePercent(const std::string& s);
// As decodePercent, and "+" becomes a space.
std::string decodeForm(const std::string& s);

}  // namespace ebrin::url
