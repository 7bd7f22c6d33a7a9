// Reads HTTP/1.x requests out of the bytes a connection received, one at a
// time, and refuses what a careful server refuses: a head or a body beyond
// its limit (chunked bodies counted as decoded), conflicting or doubled
// framing (two different Content-Length values, Content-Length with
// Transfer-Encoding), folded or malformed header lines. Used by the
// server's loop thread only; one parser per connection.
#pragma once

#include "server/HttpMessage.h"

#include <cstddef>
#include <string>

namespace ebrin::server {

class RequestParser {
public:
    struct Limits {
        std::size_t head = 16 * 1024;
        std::size_t target = 8 * 1024;
        std::size_t headers = 100;
        std::size_t body = 8 * 1024;
    };

    enum class State { NeedMore, Complete, Failed };

    explicit RequestParser(Limits limits) : limits_(limits) {}

    // Consumes the request's bytes from the front of `input` as far as
    // they go. Complete: request() holds it, and what follows in `input`
    // belongs to the next one. Failed: status() and message() say why; the
    // connection cannot be read further.
    State parse(std::string& input);

    // Starts over for the next request of the connection.
    void reset();

    // The head has arrived (a request is under way, its body may follow).
    bool headDone() const { return stage_ != Stage::Head; }
    // The client waits for "100 Continue" before it sends the body.
    bool expectsContinue() const { return expectsContinue_ && stage_ != Stage::Head && stage_ != Stage::Done; }
    // The client asked to keep the connection open after the answer.
    bool keepAlive() const { return keepAlive_; }

    HttpRequest& request() { return request_; }
    int status() const { return status_; }
    const std::string& message() const { return message_; }

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done };

    State fail(int status, std::string message);
    State parseHead(std::string& input);
    State parseChunks(std::string& input);

    Limits limits_;
    Stage stage_ = Stage::Head;
    HttpRequest request_;
    std::size_t contentLength_ = 0;
    std::size_t chunkLeft_ = 0;
    std::size_t chunkedBytes_ = 0;  // raw bytes of a chunked body, framing included
    bool expectsContinue_ = false;
    bool keepAlive_ = false;
    int status_ = 0;
    std::string message_;
};

}  // namespace ebrin::server
