// An HTTP/1.1 server for many clients on few threads: one loop thread
// accepts connections and reads and writes all of them without blocking;
// a pool of request threads runs only complete requests. An idle kept-alive
// connection, or a client that trickles its request, costs a socket and a
// buffer, never a request thread. Limits (HttpServer::Options) bound what
// one client or all of them together can hold (ConnectionLimits.h); what
// is shed is logged.
//
// Threads: bind(), start(), stop() and wait() from any thread; the handler
// runs on the request threads, several at once.
#pragma once

#include "server/ConnectionLimits.h"
#include "server/HttpMessage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ebrin::server {

class HttpServer {
public:
    struct Options : ConnectionLimits {
        std::size_t maxBodyBytes = 8 * 1024;

        // Answers one request.
        std::function<void(const HttpRequest&, HttpResponse&)> handler;
        // Gives a body to a refusal that the server makes by itself (a
        // malformed request, a body too large, load shed).
        std::function<void(HttpResponse&)> describeError;
        // Called once for every answer, with its request (which may be
        // partly empty when the request could not be read).
        std::function<void(const HttpRequest&, const HttpResponse&)> accessLog;
        // Diagnostics: load shed, time-outs.
        std::function<void(const std::string&)> log;
    };

    explicit HttpServer(Options options);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds and listens; returns the port (the one chosen when port is 0).
    // Throws std::runtime_error when the address cannot be bound.
    int bind(const std::string& host, int port);

    // Starts the loop and the request threads.
    void start();

    // Stops accepting and closes idle connections at once, lets the
    // requests under way finish (and answers them with "Connection: close")
    // for at most the grace time, then closes whatever is still open.
    // Returns when everything has ended. Idempotent, from any thread.
    void stop();

    // Blocks until serving has ended.
    void wait();

private:
    struct Loop;
    std::unique_ptr<Loop> loop_;
};

}  // namespace ebrin::server
