#include "server/EmbeddedServer.h"

#include "server/ApiServer.h"
#include "server/SqliteDatabase.h"

#include <stdexcept>

namespace ebrin::server {

EmbeddedServer::EmbeddedServer() = default;

EmbeddedServer::~EmbeddedServer() { stop(); }

std::string EmbeddedServer::start(const Options& options) {
    if (server_) {
        throw std::logic_error("EmbeddedServer::start called while running");
    }
    Settings settings;
    settings.database = options.database;
    settings.staticDir = options.staticDir;
    settings.seedFile = options.seedFile;
    settings.host = options.host;
    settings.port = options.port;
    settings.projectId = options.projectId;
    settings.log = options.log;
    // One reader on this machine, whose requests go out one after another
    // on one connection: one request thread serves it, a second keeps a page
    // opened in the browser from holding it up. A few connections are all
    // such clients open, and idle ones need not be kept long (reconnecting
    // over loopback costs nothing).
    settings.threads = 2;
    settings.maxConnections = 32;
    settings.maxConnectionsPerClient = 32;
    settings.keepAliveTimeoutSeconds = 1;
    std::unique_ptr<ApiServer> server;
    try {
        server = std::make_unique<ApiServer>(settings);
    } catch (const BrokenDatabase& broken) {
        const std::filesystem::path aside = SqliteDatabase::moveAside(options.database);
        if (options.warn) {
            options.warn(std::string(broken.what()) + "; moved it to " + aside.string() + " and started a new one");
        }
        server = std::make_unique<ApiServer>(std::move(settings));
    }
    std::string url = server->start();
    server_ = std::move(server);
    return url;
}

void EmbeddedServer::stop() {
    if (server_) {
        server_->stop();
        server_.reset();
    }
}

std::string EmbeddedServer::baseUrl() const { return server_ ? server_->baseUrl() : std::string(); }

}  // namespace ebrin::server
