// Everything an operator can set on the API server. The defaults are what
// the reader app expects of a public server; tests lift the limits.
#pragma once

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

    std::filesystem::path database;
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

    // Request threads; every keep-alive connection holds one while it is open.
    int threads = 16;
    int keepAliveMaxCount = 1000;
    int keepAliveTimeoutSeconds = 5;

    // Receives access-log lines and diagnostics; empty: silent.
    std::function<void(const std::string&)> log;
    // Milliseconds since the Unix epoch; empty: the system clock. Tests move time with it.
    std::function<std::int64_t()> clock;
};

}  // namespace ebrin::server
