// The API server inside another program (the reader app uses it when no
// --api-url is given). It listens on the loopback address, on a free port
// unless one is given, and answers on its own threads until stopped.
//
//   ebrin::server::EmbeddedServer server;
//   const std::string url = server.start({dataDir / "server.db",
//                                         packageDir / "lineup",
//                                         packageDir / "seed.json"});
//   ...                                  // url is "http://127.0.0.1:PORT"
//   server.stop();                       // or let the destructor do it
//
// Starting ignores SIGPIPE for the process if nothing handles it yet: a
// client hanging up mid-answer must not end the program.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace ebrin::server {

class ApiServer;

class EmbeddedServer {
public:
    struct Options {
        // The SQLite file; its folder is created when missing.
        std::filesystem::path database;
        // Served under "/static/" (the lineup icons); may be missing.
        std::filesystem::path staticDir;
        // Read into the database when it is created; empty: none.
        std::filesystem::path seedFile;
        std::string host = "127.0.0.1";
        // 0: a free port chosen by the system.
        int port = 0;
        std::string projectId = "36";
        // Access-log lines and diagnostics; empty: silent.
        std::function<void(const std::string&)> log;
        // What the host's user should hear of: a broken database replaced.
        std::function<void(const std::string&)> warn;
    };

    EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;
    ~EmbeddedServer();

    // Opens the database and starts serving; returns the base URL. A file
    // that is not a database or a broken one is moved aside (with a warning)
    // and a fresh database, seeded, takes its place: the host has nobody to
    // mend it. Throws std::runtime_error with a readable message when the
    // database cannot be opened, the seed cannot be read or the address
    // cannot be bound.
    std::string start(const Options& options);

    // Finishes the requests in flight (idle connections are closed at
    // once) and closes the database. Idempotent.
    void stop();

    // The base URL while running, empty otherwise.
    std::string baseUrl() const;

private:
    std::unique_ptr<ApiServer> server_;
};

}  // namespace ebrin::server
