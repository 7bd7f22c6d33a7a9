// A request the server turns down: an HTTP status and a message for the
// "error" member of the answer (or the text of an error page).
#pragma once

#include <stdexcept>
#include <string>

namespace ebrin::server {

class Refusal : public std::runtime_error {
public:
    Refusal(int status, const std::string& message, int retryAfterSeconds = 0)
        : std::runtime_error(message), status_(status), retryAfter_(retryAfterSeconds) {}

    int status() const { return status_; }
    // Seconds after which the same request may succeed (rate limits); 0 when not known.
    int retryAfter() const { return retryAfter_; }

private:
    int status_;
    int retryAfter_;
};

}  // namespace ebrin::server
