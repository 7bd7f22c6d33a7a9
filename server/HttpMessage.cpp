/*
 * Looks up and sets headers in a plain list of pairs, and maps status codes to reason phrases.
 * Lookups walk the list with sameHeaderName, so case does not matter and the first match wins.
 * setHeader overwrites that match in place, and setContent relies on this to replace an earlier
 * Content-Type.
 */
#include "server/HttpMessage.h"

namespace ebrin::server {

bool sameHeaderName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Bit 0x20 separates the cases of an ASCII letter: 'C' (0x43) and 'c' (0x63) both become
        // 0x63, while '-' (0x2D) already has the bit.
        if ((a[i] | 0x20) != (b[i] | 0x20)) {
            return false;
        }
    }
    return true;
}

std::optional<std::string> HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameHeaderName(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

bool HttpRequest::isMultipart() const {
    const std::string type = headerValue("Content-Type");
    constexpr std::string_view kMultipart = "multipart/form-data";
    // Compares the start only, since parameters may follow, as in "multipart/form-data;
    // boundary=x"; the size test refuses shorter values.
    return type.size() >= kMultipart.size() && sameHeaderName(std::string_view(type).substr(0, kMultipart.size()), kMultipart);
}

void HttpResponse::setHeader(std::string name, std::string value) {
    for (auto& [key, existing] : headers) {
        if (sameHeaderName(key, name)) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

std::string HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameHeaderName(key, name)) {
            return value;
        }
    }
    // An absent header and an empty one look the same to the caller here, unlike in
    // HttpRequest::header.
    return {};
}

void HttpResponse::setContent(std::string content, std::string type) {
    body = std::move(content);
    setHeader("Content-Type", std::move(type));
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 206: return "Partial Content";
        case 304: return "Not Modified";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        case 505: return "HTTP Version Not Supported";
        default: return "Unknown";
    }
}

}  // namespace ebrin::server
