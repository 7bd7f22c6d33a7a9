/*
 * Turns URL-encoded text into a map of decoded fields and reads them back with checks. parse fills
 * the map once, and the checked readers go through required, so an absent field and a bad value
 * both end in a Refusal with status 400. text and utf8 return references into the map, so the form
 * must outlive them.
 */
#include "server/Form.h"

#include "server/Refusal.h"
#include "server/Text.h"

namespace ebrin::server {

Form Form::parse(std::string_view encoded) {
    Form form;
    while (!encoded.empty()) {
        const auto amp = encoded.find('&');
        const std::string_view pair = encoded.substr(0, amp);
        // Without another '&', find gives npos: the pair is the whole rest, and this empties the
        // view and ends the loop.
        encoded.remove_prefix(amp == std::string_view::npos ? encoded.size() : amp + 1);
        if (pair.empty()) {
            continue;
        }
        const auto equals = pair.find('=');
        auto key = decodeComponent(pair.substr(0, equals));
        // Splits at the first '=' only: "a=b=c" gives the value "b=c", and "a" alone an empty one.
        auto value = decodeComponent(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!key || !value) {
            throw Refusal(400, "malformed form encoding");
        }
        // emplace reports false for a repeat. Keys are compared after decoding, so "a" and "%61"
        // are the same field.
        if (!form.fields_.emplace(std::move(*key), std::move(*value)).second) {
            throw Refusal(400, "field given more than once");
        }
    }
    return form;
}

std::optional<std::string> Form::find(const std::string& key) const {
    const auto it = fields_.find(key);
    if (it == fields_.end()) {
        return std::nullopt;
    }
    return it->second;
}

const std::string& Form::required(const std::string& key) const {
    const auto it = fields_.find(key);
    if (it == fields_.end()) {
        throw Refusal(400, "missing field \"" + key + "\"");
    }
    return it->second;
}

const std::string& Form::text(const std::string& key, std::size_t maxBytes) const {
    const std::string& value = required(key);
    if (value.empty() || value.size() > maxBytes) {
        throw Refusal(400, "field \"" + key + "\" must be 1 to " + std::to_string(maxBytes) + " bytes");
    }
    return value;
}

const std::string& Form::utf8(const std::string& key, std::size_t maxCharacters) const {
    const std::string& value = required(key);
    // Validity comes first, so that the count below sees only well-formed text.
    if (!isValidUtf8(value)) {
        throw Refusal(400, "field \"" + key + "\" is not valid UTF-8");
    }
    if (value.find('\0') != std::string::npos) {
        throw Refusal(400, "field \"" + key + "\" must not hold a NUL character");
    }
    const std::size_t count = countCharacters(value);
    if (count < 1 || count > maxCharacters) {
        throw Refusal(400, "field \"" + key + "\" must be 1 to " + std::to_string(maxCharacters) + " characters");
    }
    return value;
}

std::int64_t Form::integer(const std::string& key, std::int64_t min, std::int64_t max) const {
    const auto value = parseInteger(required(key), min, max);
    if (!value) {
        throw Refusal(400, "field \"" + key + "\" must be a whole number from " + std::to_string(min) + " to " +
                               std::to_string(max));
    }
    return *value;
}

}  // namespace ebrin::server
