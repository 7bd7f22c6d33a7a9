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

// Only the failures that carry no byte count (a number beyond a double's
// range) are read a second time, to find the token the parser gave up on.
class FailurePosition : public nlohmann::json_sax<Json> {
 public:
  // The bytes read up to the token's first byte.
  std::size_t bytesRead = 0;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string& token, const Json::exception&) override {
    bytesRead = position >= token.size() ? position - token.size() + 1 : position;
    return false;
  }
};

}  // namespace

Either<std::string, Json> parseJson(const std::string& text) {
  try {
    return right(Json::parse(text));
  } catch (const Json::parse_error& e) {
    return left(syntaxError(text, e.byte));
  } catch (const Json::exception&) {
    FailurePosition failure;
    Json::sax_parse(text, &failure);
    return left(syntaxError(text, failure.bytesRead));
  }
}

}  // namespace ebrin
