// Everything an operator can set on the API server. The defaults are what
// the reader app expects of a public server; tests lift the limits.
#pragma once

#include "server/ConnectionLimits.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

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

// The connection limits (ConnectionLimits.h) are set on it directly:
// settings.threads, settings.maxConnections...
struct Settings : ConnectionLimits {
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

    // Receives access-log lines and diagnostics; empty: silent.
    std::function<void(const std::string&)> log;
    // Milliseconds since the Unix epoch; empty: the system clock. Tests move time with it.
    std::function<std::int64_t()> clock;
};

}  // namespace ebrin::server
