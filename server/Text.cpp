/*
 * Checks and converts text byte by byte, keeping no state between calls. Input that cannot be read
 * gives an empty optional, false or -1. isBlank and isValidUtf8 walk the text with the one strict
 * decoder, codePointAt, and stop at the first malformed character. countCharacters looks only at
 * lead bytes, so it gives a count for malformed text too. redactTarget compares parameter names
 * after decodeComponent has decoded them, but writes them as they came.
 */
#include "server/Text.h"

#include <ctime>
#include <limits>

namespace ebrin::server {

namespace {

struct CodePoint {
    std::uint32_t value;
    std::size_t length;  // in bytes
};

// The character that starts at text[i]; nothing when the bytes there are not
// well-formed UTF-8 (an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::optional<CodePoint> codePointAt(std::string_view text, std::size_t i) {
    // The caller must pass i < text.size(), since this byte is read before any length check.
    // Without the unsigned cast, a byte such as 0xE3 could be negative and pass for ASCII below.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        return CodePoint{lead, 1};
    }
    std::size_t length;
    std::uint32_t code;
    // The high bits of the lead byte give the length and the low bits start the value: 0xE3 means
    // three bytes and a first value of 0x3.
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        // A continuation byte (0x80 to 0xBF) or a byte from 0xF8 up cannot start a character.
        return std::nullopt;
    }
    // Must come before the loop, which reads text[i + k] without a check of its own.
    if (i + length > text.size()) {
        return std::nullopt;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation byte adds six bits: E3 81 82 goes 0x3, 0xC1, 0x3042.
        code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, so entries 0 and 1 are not reached. C0 80 decodes to 0, below the 0x80
    // that two bytes must reach, and is refused as overlong.
    static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return std::nullopt;
    }
    return CodePoint{code, length};
}

bool isSpace(std::uint32_t code) {
    // U+200B and U+FEFF lack Unicode's White_Space property but show nothing, so they are listed
    // here as well.
    return code == ' ' || (code >= 0x09 && code <= 0x0D) || code == 0x85 || code == 0xA0 || code == 0x1680 ||
           (code >= 0x2000 && code <= 0x200B) || code == 0x2028 || code == 0x2029 || code == 0x202F ||
           code == 0x205F || code == 0x3000 || code == 0xFEFF;
}

}  // namespace

std::size_t countCharacters(std::string_view text) {
    if (text.size() > 2 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        if (lead >= 0xC0) {
            length = 0;
            // Counts the leading one bits: 0xE3 (11100011) gives 3. For 0xFF the shift brings bit
            // to 0 after eight rounds, which ends the loop.
            for (unsigned char bit = 0x80; (lead & bit) != 0 && bit != 0; bit >>= 1) {
                ++length;
            }
        }
        // A character cut short can take i past the end; it still counts as one, and the loop
        // condition then stops.
        i += length;
        ++count;
    }
    return count;
}

bool isBlank(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto character = codePointAt(text, i);
        if (!character || !isSpace(character->value)) {
            return false;
        }
        // The length is 1 to 4, so the loop advances on every round.
        i += character->length;
    }
    return true;
}

// The result points into the caller's text and must not outlive it.
std::string_view trimSpaces(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). The range test keeps it off other
            // bytes, so UTF-8 sequences survive.
            c = static_cast<char>(c | 0x20);
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto character = codePointAt(text, i);
        if (!character) {
            return false;
        }
        i += character->length;
    }
    return true;
}

std::optional<std::int64_t> parseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Nineteen digits stay below 2^64, so magnitude cannot overflow in the loop. A lone "-" is
    // empty by now and refused; "-0" passes and gives 0.
    if (text.empty() || text.size() > 19 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The negative range reaches one further: 9223372036854775808 is accepted only with a minus
    // sign.
    if (magnitude > limit + (negative ? 1 : 0)) {
        return std::nullopt;
    }
    // Negating while still unsigned avoids signed overflow for the smallest value, whose magnitude
    // does not fit in int64_t.
    const std::int64_t value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    if (value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // One pass over the input, so the '&' of an entity just written is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodeComponent(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%') {
            // Both digits must be inside the text: "%4" is refused, while "%41" has its last digit
            // at i + 2 = 2, below the size of 3.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // Any byte can come out, zero and malformed UTF-8 included. Output is not decoded
            // again: "%2541" gives "%41".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string encodePathSegment(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : text) {
        // Unsigned, because a negative char would index digits out of bounds. Each byte outside
        // the kept set is encoded on its own, so '/' becomes "%2F" and cannot split the segment.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 0x0F];
        }
    }
    return out;
}

std::string utcTimestamp(std::int64_t ms) {
    // The milliseconds are dropped: 1999 gives second 1.
    const auto seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    // gmtime_r fills the local struct, so threads can format times at once; logLine relies on this
    // when it makes its stamp outside its lock.
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string redactTarget(std::string_view target) {
    const auto question = target.find('?');
    if (question == std::string_view::npos) {
        return std::string(target);
    }
    std::string out(target.substr(0, question + 1));
    std::string_view query = target.substr(question + 1);
    bool firstPair = true;
    // Runs once even for an empty query, and an empty last pair is still written, so "/a?" and
    // "/a?x=1&" come back unchanged.
    while (true) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const auto equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        if (!firstPair) {
            out += '&';
        }
        firstPair = false;
        // A key that cannot be decoded is redacted too: it may be a disguised "secret".
        const auto decoded = decodeComponent(key);
        // "s%65cret=abc" decodes to the name "secret" and is logged as "s%65cret=[redacted]". A
        // pair without '=' has no value to hide and is kept whole.
        if (equals != std::string_view::npos && (!decoded || *decoded == "secret")) {
            out.append(key);
            out += "=[redacted]";
        } else {
            out.append(pair);
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return out;
}

}  // namespace ebrin::server
