// What the HTTP layer lets connections hold, and for how long: set by the
// operator (Settings) and handed to the server's loop (HttpServer::Options),
// which reads them from its own thread once it runs. A plain value.
#pragma once

#include <string>
#include <vector>

namespace ebrin::server {

struct ConnectionLimits {
    // Request threads: they run complete requests only, so a slow or idle
    // connection holds none of them.
    int threads = 16;
    // Open connections, all clients together, and from one client address
    // (proxies in trustedProxies are not capped). Beyond them, and when
    // requests queue up faster than the threads answer, the server sheds
    // load: it answers 503 (or 429 for one client) at once and says so in
    // its log.
    int maxConnections = 10000;
    int maxConnectionsPerClient = 64;
    int keepAliveMaxCount = 1000;
    // An idle kept-alive connection is closed after this.
    int keepAliveTimeoutSeconds = 5;
    // A request must have arrived whole this long after its first byte, and
    // an answer must make progress this often, or the connection is closed.
    int requestTimeoutSeconds = 10;
    int writeTimeoutSeconds = 10;
    // Stopping lets the requests in flight finish for this long, then
    // closes every connection that is still open.
    int stopGraceSeconds = 5;
    // Peers whose X-Forwarded-For names the client (a reverse proxy on
    // this machine, say "127.0.0.1").
    std::vector<std::string> trustedProxies;
};

}  // namespace ebrin::server
