// The API server: the endpoints of the reader app over HTTP, on its own
// threads, backed by one store (a SQLite file, or a PostgreSQL database
// that other servers may share). ebrin-server runs one in the
// foreground; the reader app embeds one through EmbeddedServer.
#pragma once

#include "server/Settings.h"

#include <memory>
#include <string>

namespace ebrin::server {

class Store;

class ApiServer {
public:
    // Opens the database (creating and seeding it when it is new). Throws
    // std::runtime_error with a message fit for an operator.
    explicit ApiServer(Settings settings);
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;
    ~ApiServer();

    // Binds the address and serves on background threads. Returns the base
    // URL ("http://127.0.0.1:PORT"). Throws std::runtime_error when the
    // address cannot be bound.
    std::string start();

    // Stops accepting, lets the requests in flight finish, then closes the
    // database. Safe to call more than once and from any thread.
    void stop();

    // Blocks until serving has ended (after stop(), or when listening failed).
    void wait();

    std::string baseUrl() const;

    // The storage behind the endpoints; valid until stop().
    Store& store();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ebrin::server
