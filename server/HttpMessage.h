// One HTTP request as the server received it, and the answer to it. Plain
// values: the server's loop makes them, a request thread fills the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ebrin::server {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Header names compare without regard to case.
bool sameHeaderName(std::string_view a, std::string_view b);

struct HttpRequest {
    std::string method;
    // As sent ("/api/lineup.php?project_id=36"), and its path percent-decoded.
    std::string target;
    std::string path;
    // HTTP/1.<minorVersion>
    int minorVersion = 1;
    HttpHeaders headers;
    std::string body;
    // The connection's peer, and the client it stands for (ClientAddress.h).
    std::string peer;
    std::string client;

    // The first header of that name.
    std::optional<std::string> header(std::string_view name) const;
    std::string headerValue(std::string_view name) const { return header(name).value_or(""); }
    bool isMultipart() const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;

    // Replaces a header of that name, or adds it.
    void setHeader(std::string name, std::string value);
    std::string header(std::string_view name) const;
    void setContent(std::string content, std::string type);
};

// "OK", "Not Found"...: the reason phrase of a status line.
const char* reasonPhrase(int status);

}  // namespace ebrin::server
