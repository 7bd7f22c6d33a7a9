#include "io/Json.h"

#include <algorithm>

#include "common/Format.h"

namespace ebrin {

namespace {

// The parser reports the byte count read when it failed; the line and the
// rest of that line follow from it.
std::string syntaxError(const std::string& text, std::size_t bytesRead) {
  const std::size_t at = std::min(bytesRead > 0 ? bytesRead - 1 : 0, text.size());
  const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
  const std::size_t end = text.find_first_of("\r\n", at);
  return format("syntax error at line %d near: ", static_cast<int>(line)) +
         text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

Either<std::string, Json> parseJson(const std::string& text) {
  try {
    return right(Json::parse(text));
  } catch (const Json::parse_error& e) {
    return left(syntaxError(text, e.byte));
  }
}

}  // namespace ebrin
