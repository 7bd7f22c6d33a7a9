// Everything an operator can set on the API server. The defaults are what
// the reader app expects of a public server; tests lift the limits.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ebrin::server {

struct Limits {
    // Comments: at most one per interval and so many per rolling hour, per reader (0: no limit).
    std::int64_t commentIntervalMs = 5000;
    int commentsPerHour = 30;
    // Reports: the same kind of limit.
    std::int64_t reportIntervalMs = 2000;
    int reportsPerHour = 60;
    // Messages of the contact page, for the whole server (the page's key is
    // made afresh every time it opens, so it identifies nobody).
    int contactMessagesPerHour = 60;
    // Per client address (an IPv4 address or an IPv6 /64), across every
    // server on the database: new readers and comments per rolling hour
    // (0: no limit). Readers behind one carrier's address share them.
    int registrationsPerHourPerClient = 30;
    int commentsPerHourPerClient = 120;
    // Distinct readers whose reports hide a comment.
    int reportsToHide = 3;
    // The newest comments of a chapter that one answer lists (0: all).
    int commentListLimit = 1000;
};

struct Settings {
    // Where to listen; port 0 asks the system for a free one.
    std::string host = "127.0.0.1";
    int port = 0;
    // Base of the icon addresses in the lineup; empty: the bound address.
    std::string publicUrl;

    // A SQLite file (created when missing) or a postgresql:// URL.
    std::string database;
    // Served under "/static/"; lineup icons given as relative paths live here.
    std::filesystem::path staticDir;
    // Read into an empty database once, when it is created.
    std::filesystem::path seedFile;
    // Holds the key of the readers' secret hashes; empty: the key is kept in the database.
    std::filesystem::path keyFile;

    // The one project this server answers for.
    std::string projectId = "36";
    // Versions below this one are asked to update, and sent to storeUrl.
    std::string minimumVersion = "1";
    std::string storeUrl;

    Limits limits;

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

    // Receives access-log lines and diagnostics; empty: silent.
    std::function<void(const std::string&)> log;
    // Milliseconds since the Unix epoch; empty: the system clock. Tests move time with it.
    std::function<std::int64_t()> clock;
};

}  // namespace ebrin::server
