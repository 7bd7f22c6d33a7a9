// The fields of one request: an application/x-www-form-urlencoded body, or
// the query of a GET. A field given twice is refused rather than guessed at.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ebrin::server {

class Form {
public:
    // Throws Refusal (400) for a malformed escape or a repeated field.
    static Form parse(std::string_view encoded);

    std::optional<std::string> find(const std::string& key) const;

    // The checked readers below throw Refusal (400) naming the field.
    // Text of 1 to maxBytes bytes.
    const std::string& text(const std::string& key, std::size_t maxBytes) const;
    // Well-formed UTF-8 without NUL, of 1 to maxCharacters characters
    // (counted as the reader counts them).
    const std::string& utf8(const std::string& key, std::size_t maxCharacters) const;
    std::int64_t integer(const std::string& key, std::int64_t min, std::int64_t max) const;

private:
    const std::string& required(const std::string& key) const;

    std::map<std::string, std::string> fields_;
};

}  // namespace ebrin::server
