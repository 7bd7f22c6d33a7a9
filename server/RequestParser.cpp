/*
 * Turns the bytes of one connection into HTTP/1.x requests with a state machine that can pause
 * wherever the input ends and go on when more arrives. parse() reads the head first, which chooses
 * between a body of known length and the chunk stages; these fill the request's body until the
 * stage is Done. Progress is kept in the stage and the counters, while unused bytes stay in the
 * caller's buffer. A failure sticks until reset(), and reset() must also come between a completed
 * request and the next one.
 */
#include "server/RequestParser.h"

#include "server/Text.h"

#include <algorithm>

namespace ebrin::server {

namespace {

constexpr std::string_view kCrlf = "\r\n";
// A chunk-size line with its extensions, and the trailers after the last chunk.
constexpr std::size_t kChunkLine = 1024;
constexpr std::size_t kTrailers = 4096;

// Spelled-out ranges keep the answer independent of the locale. Spaces, colons, control bytes and
// bytes above 0x7F are not in the set, so isToken() refuses a name that holds one.
bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar); }

// Calls f for each comma-separated element of a header value, trimmed.
template <typename F>
void forEachElement(std::string_view value, F&& f) {
    // An empty value still calls f once, and "a,,b" yields an empty middle element, so each caller
    // has to decide what an empty element means.
    while (true) {
        const auto comma = value.find(',');
        f(trimSpaces(value.substr(0, comma)));
        if (comma == std::string_view::npos) {
            return;
        }
        value.remove_prefix(comma + 1);
    }
}

}  // namespace

// Only the limits survive. The answer to keepAlive() is cleared too, so it has to be read before
// this call.
void RequestParser::reset() {
    stage_ = Stage::Head;
    request_ = HttpRequest();
    contentLength_ = 0;
    chunkLeft_ = 0;
    chunkedBytes_ = 0;
    expectsContinue_ = false;
    keepAlive_ = false;
    status_ = 0;
    message_.clear();
}

// A nonzero status_ is the mark by which parse() refuses to go on. Keep-alive is dropped because
// after an error nobody knows where the next request would begin.
RequestParser::State RequestParser::fail(int status, std::string message) {
    status_ = status;
    message_ = std::move(message);
    keepAlive_ = false;
    return State::Failed;
}

RequestParser::State RequestParser::parse(std::string& input) {
    if (status_ != 0) {
        return State::Failed;
    }
    if (stage_ == Stage::Head) {
        const State state = parseHead(input);
        // Complete from parseHead() means only that the head is done: stage_ is now Body or
        // ChunkSize, and the same call goes on with whatever input is left.
        if (state != State::Complete) {
            return state;
        }
    }
    if (stage_ == Stage::Body) {
        // A body of known length stays in the input until all of it is there, then moves in one
        // piece. A length of 0 passes at once, which is how a request without a body completes.
        if (input.size() < contentLength_) {
            return State::NeedMore;
        }
        request_.body = input.substr(0, contentLength_);
        input.erase(0, contentLength_);
        stage_ = Stage::Done;
    }
    // Only the chunk stages get here. A further call after Done skips this and returns Complete
    // again without touching the input.
    if (stage_ != Stage::Done) {
        const State state = parseChunks(input);
        if (state != State::Complete) {
            return state;
        }
    }
    return State::Complete;
}

RequestParser::State RequestParser::parseHead(std::string& input) {
    // Empty lines before a request are allowed (and sent by some clients after a body).
    while (input.size() >= 2 && input.compare(0, 2, kCrlf) == 0) {
        input.erase(0, 2);
    }
    const auto end = input.find("\r\n\r\n");
    if (end == std::string::npos) {
        // The head is still open, so limits are applied to what has come so far, or input without
        // a line end would pile up. The extra 32 bytes leave room for what surrounds the target: a
        // method of up to 16, two spaces and a version of 8 make 26.
        const auto lineEnd = input.find(kCrlf);
        if ((lineEnd == std::string::npos ? input.size() : lineEnd) > limits_.target + 32) {
            return fail(414, "request target too long");
        }
        if (input.size() > limits_.head) {
            return fail(431, "request head too large");
        }
        return State::NeedMore;
    }
    // Checked again because a head that arrives whole never meets the test above. Bytes after the
    // blank line belong to the body or the next request and do not count.
    if (end + 4 > limits_.head) {
        return fail(431, "request head too large");
    }
    // The copy keeps the line end of the last line, so every line in it ends in CRLF and the
    // searches below always find one. It also has to be a copy: the string views made from it must
    // outlive the erase from the input.
    const std::string head = input.substr(0, end + 2);
    input.erase(0, end + 4);

    std::string_view rest(head);
    const auto lineEnd = rest.find(kCrlf);
    const std::string_view line = rest.substr(0, lineEnd);
    rest.remove_prefix(lineEnd + 2);

    const auto firstSpace = line.find(' ');
    // The line must hold exactly two spaces. When the first is missing, its npos is passed on, so
    // one test covers both cases.
    const auto secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos || line.find(' ', secondSpace + 1) != std::string_view::npos) {
        return fail(400, "malformed request line");
    }
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (!isToken(method) || method.size() > 16) {
        return fail(400, "malformed request method");
    }
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
        version[5] > '9' || version[7] < '0' || version[7] > '9') {
        return fail(400, "malformed HTTP version");
    }
    // A well-formed version with another major number, such as HTTP/2.0, gets 505, while a badly
    // written one got 400 above.
    if (version[5] != '1') {
        return fail(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
    }
    // The early test counts the whole line with some slack and runs only on an unfinished head;
    // this one measures the target itself.
    if (target.size() > limits_.target) {
        return fail(414, "request target too long");
    }
    // Only targets that start with a slash pass, so "*" and full URLs are refused. The cast
    // matters where char is signed: without it bytes above 0x7F would be negative and count as
    // control characters.
    if (target.empty() || target.front() != '/' ||
        std::any_of(target.begin(), target.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; })) {
        return fail(400, "malformed request target");
    }
    request_.method = method;
    request_.target = target;
    request_.minorVersion = version[7] - '0';
    // The path ends before the question mark, or takes the whole target when there is none;
    // request_.target keeps the undecoded text with its query.
    const auto question = target.find('?');
    auto path = decodeComponent(target.substr(0, question), false);
    // Raw control bytes were refused above, so a zero byte can only come from decoding. It would
    // end the path early wherever it is used as a C string.
    if (!path || path->find('\0') != std::string::npos) {
        return fail(400, "malformed request path");
    }
    request_.path = std::move(*path);

    while (!rest.empty()) {
        const auto next = rest.find(kCrlf);
        const std::string_view field = rest.substr(0, next);
        rest.remove_prefix(next + 2);
        // The field is never empty, since the head was cut at its first blank line, so front() has
        // a character to read.
        if (field.front() == ' ' || field.front() == '\t') {
            return fail(400, "folded header lines are not accepted");
        }
        const auto colon = field.find(':');
        // The name must be a token right up to the colon, so "Host : x" with a space before the
        // colon is refused.
        if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) {
            return fail(400, "malformed header line");
        }
        const std::string_view value = trimSpaces(field.substr(colon + 1));
        // Lines are split at CRLF pairs only, so a lone CR or LF can still be inside a value and
        // is caught here. Tabs are allowed.
        if (std::any_of(value.begin(), value.end(),
                        [](char c) { return (static_cast<unsigned char>(c) < ' ' && c != '\t') || c == 0x7F; })) {
            return fail(400, "control character in a header");
        }
        if (request_.headers.size() >= limits_.headers) {
            return fail(431, "too many headers");
        }
        request_.headers.emplace_back(field.substr(0, colon), value);
    }

    std::optional<std::string> length;
    std::string coding;
    bool hasCoding = false;
    bool close = false;
    bool keepAlive = false;
    for (const auto& [name, value] : request_.headers) {
        if (sameHeaderName(name, "Content-Length")) {
            bool conflict = false;
            forEachElement(value, [&](std::string_view element) {
                // Repeats of the same number are accepted, as in "5, 5" or two equal headers, but
                // "5, 6" and "5," are not. The comparison is by text, so "05" and "5" conflict. At
                // most 15 digits keep std::stoull below from overflowing.
                if (element.empty() || element.size() > 15 ||
                    !std::all_of(element.begin(), element.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    conflict = true;
                } else if (length && *length != element) {
                    conflict = true;
                } else {
                    length = std::string(element);
                }
            });
            if (conflict) {
                return fail(400, "Content-Length must be one number");
            }
        } else if (sameHeaderName(name, "Transfer-Encoding")) {
            // Set even when the value is empty, so that such a header ends in the 501 below and is
            // not taken for a request without a body. Repeated headers are joined: "gzip" and
            // "chunked" become "gzip,chunked", which is refused too.
            hasCoding = true;
            forEachElement(value, [&](std::string_view element) {
                if (!element.empty()) {
                    coding += (coding.empty() ? "" : ",") + lowerAscii(element);
                }
            });
        } else if (sameHeaderName(name, "Connection")) {
            forEachElement(value, [&](std::string_view element) {
                const std::string option = lowerAscii(element);
                close = close || option == "close";
                keepAlive = keepAlive || option == "keep-alive";
            });
        } else if (sameHeaderName(name, "Expect")) {
            if (lowerAscii(value) != "100-continue") {
                return fail(417, "only \"Expect: 100-continue\" is understood");
            }
            expectsContinue_ = true;
        }
    }
    // HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless asked to stay open, and
    // "close" wins when both options are sent.
    keepAlive_ = !close && (request_.minorVersion >= 1 || keepAlive);

    if (hasCoding) {
        // The two could name different ends of the body, and bytes past the wrong one would be
        // read as another request.
        if (length) {
            return fail(400, "Content-Length and Transfer-Encoding together");
        }
        if (request_.minorVersion == 0) {
            return fail(400, "Transfer-Encoding in an HTTP/1.0 request");
        }
        if (coding != "chunked") {
            return fail(501, "only the chunked transfer coding is understood");
        }
        stage_ = Stage::ChunkSize;
        return State::Complete;
    }
    contentLength_ = length ? static_cast<std::size_t>(std::stoull(*length)) : 0;
    if (contentLength_ > limits_.body) {
        return fail(413, "request body too large");
    }
    stage_ = Stage::Body;
    return State::Complete;
}

// Resumes at stage_ and uses `at` to count the bytes dealt with in this call; consumed() erases
// them in one go. Failures return directly and leave the input as it is, since nothing reads it
// afterwards.
RequestParser::State RequestParser::parseChunks(std::string& input) {
    std::size_t at = 0;
    auto consumed = [&](State state) {
        chunkedBytes_ += at;
        input.erase(0, at);
        // The body limit counts decoded bytes only, so this bounds the raw ones, including tiny
        // chunks and long extensions. With the default limit of 8 KiB, a request still unfinished
        // after more than 24 KiB is refused.
        if (state == State::NeedMore && chunkedBytes_ + input.size() > limits_.body + 16 * 1024) {
            return fail(413, "request body too large");
        }
        return state;
    };
    while (true) {
        switch (stage_) {
            case Stage::ChunkSize: {
                const auto lineEnd = input.find(kCrlf, at);
                if (lineEnd == std::string::npos) {
                    if (input.size() - at > kChunkLine) {
                        return fail(400, "chunk size line too long");
                    }
                    return consumed(State::NeedMore);
                }
                if (lineEnd - at > kChunkLine) {
                    return fail(400, "chunk size line too long");
                }
                std::size_t size = 0;
                std::size_t digits = 0;
                std::size_t i = at;
                for (; i < lineEnd && hexDigitValue(input[i]) >= 0; ++i, ++digits) {
                    size = size * 16 + static_cast<std::size_t>(hexDigitValue(input[i]));
                    // "1A" gives 1 * 16 + 10 = 26. The ninth digit is refused, leading zeros
                    // included, which keeps the size within 32 bits.
                    if (digits >= 8) {
                        return fail(413, "request body too large");
                    }
                }
                while (i < lineEnd && (input[i] == ' ' || input[i] == '\t')) {
                    ++i;
                }
                // Anything after a semicolon is an extension and is ignored: "5 ;a=b" means 5
                // bytes.
                if (digits == 0 || (i < lineEnd && input[i] != ';')) {
                    return fail(400, "malformed chunk size");
                }
                // Tested on the announced size, before any of the chunk's data is stored, so the
                // decoded body never grows past its limit.
                if (request_.body.size() + size > limits_.body) {
                    return fail(413, "request body too large");
                }
                at = lineEnd + 2;
                chunkLeft_ = size;
                // The zero-size chunk has no data and no line end of its own, so it leads straight
                // to the trailers.
                stage_ = size == 0 ? Stage::Trailers : Stage::ChunkData;
                break;
            }
            case Stage::ChunkData: {
                // Takes what has arrived: of a 10-byte chunk with 4 bytes present, 4 are appended
                // and chunkLeft_ carries 6 into the next call.
                const std::size_t take = std::min(chunkLeft_, input.size() - at);
                request_.body.append(input, at, take);
                at += take;
                chunkLeft_ -= take;
                if (chunkLeft_ > 0) {
                    return consumed(State::NeedMore);
                }
                stage_ = Stage::ChunkEnd;
                break;
            }
            case Stage::ChunkEnd: {
                // Waits for both bytes, as the CR may arrive without its LF.
                if (input.size() - at < 2) {
                    return consumed(State::NeedMore);
                }
                if (input.compare(at, 2, kCrlf) != 0) {
                    return fail(400, "malformed chunk");
                }
                at += 2;
                stage_ = Stage::ChunkSize;
                break;
            }
            case Stage::Trailers: {
                const auto lineEnd = input.find(kCrlf, at);
                if (lineEnd == std::string::npos) {
                    // The total is the one consumed() checks, tested here first so that the answer
                    // is 431 and not 413. The second test bounds a single unfinished line.
                    if (chunkedBytes_ + input.size() > limits_.body + 16 * 1024 || input.size() - at > kTrailers) {
                        return fail(431, "trailers too large");
                    }
                    return consumed(State::NeedMore);
                }
                // Trailer lines are skipped without being stored; an empty line ends the request,
                // and what follows stays in the input for the next one.
                const bool last = lineEnd == at;
                at = lineEnd + 2;
                if (last) {
                    stage_ = Stage::Done;
                    return consumed(State::Complete);
                }
                break;
            }
            default:
                return consumed(State::Complete);
        }
    }
}

}  // namespace ebrin::server
