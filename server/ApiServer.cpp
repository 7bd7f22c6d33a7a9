/*
 * Puts the HTTP server, the endpoints, the static files and the store together and controls their
 * life. The constructor checks the settings and opens the store, start binds the port and begins
 * serving, and stop ends it for good. Each request passes through Impl::handle, which picks static
 * files or endpoints and turns an exception into a 500 answer. start and stop share one mutex and
 * two flags, so a server runs at most once.
 */
#include "server/ApiServer.h"

#include "server/ClientAddress.h"
#include "server/Database.h"
#include "server/Endpoints.h"
#include "server/HttpServer.h"
#include "server/Seed.h"
#include "server/StaticFiles.h"
#include "server/Store.h"
#include "server/Text.h"

#include <csignal>
#include <mutex>
#include <stdexcept>

namespace ebrin::server {

// Members are destroyed in reverse order: http, whose callbacks point at this Impl, goes before
// the parts they use, and endpoints goes before the store it was built on. Keep that order when
// adding members.
struct ApiServer::Impl {
    Settings settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<Endpoints> endpoints;
    std::unique_ptr<StaticFiles> staticFiles;
    std::unique_ptr<HttpServer> http;
    std::string baseUrl;
    std::mutex stateMutex;
    bool started = false;
    bool stopped = false;

    void log(const std::string& line) const {
        if (settings.log) {
            settings.log(line);
        }
    }

    void handle(const HttpRequest& request, HttpResponse& response) const;
};

namespace {

void ignoreBrokenPipes() {
    // A reader that hangs up mid-answer must not end the process: writes
    // to its socket then fail with EPIPE instead of raising SIGPIPE.
    struct sigaction current {};
    // Only the default action is replaced; a handler the program has already installed for SIGPIPE
    // stays.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
}

// An IPv6 address needs brackets in a URL, or its colons would run into the one before the port:
// "::1" becomes "[::1]".
std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

// The settings are checked before any folder is created or the store is opened, so a refused value
// leaves nothing behind. s refers to the moved-in copy, so it also sees the proxies rewritten
// below.
ApiServer::ApiServer(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    const Settings& s = impl_->settings;
    if (s.database.empty()) {
        throw std::runtime_error("no database given");
    }
    if (s.projectId.empty()) {
        throw std::runtime_error("the project id must not be empty");
    }
    if (!isVersion(s.minimumVersion)) {
        throw std::runtime_error("the minimum version must look like 1 or 1.2, not \"" + s.minimumVersion + "\"");
    }
    if (s.threads < 1) {
        throw std::runtime_error("the server needs at least one request thread");
    }
    if (s.maxConnections < 1 || s.maxConnectionsPerClient < 1) {
        throw std::runtime_error("the server must take at least one connection");
    }
    for (std::string& proxy : impl_->settings.trustedProxies) {
        const std::string address = canonicalAddress(proxy);
        if (address.empty()) {
            throw std::runtime_error("a trusted proxy must be an IP address, not \"" + proxy + "\"");
        }
        // Stored in the canonical spelling, since one IP address can be written in several ways.
        proxy = address;
    }
    // For a database file, its folder must exist before the Store opens it: "data/x.db" creates
    // "data", while plain "x.db" needs nothing.
    if (!isPostgresUrl(s.database)) {
        const std::filesystem::path file(s.database);
        if (file.has_parent_path()) {
            std::filesystem::create_directories(file.parent_path());
        }
    }
    impl_->store = std::make_unique<Store>(storeOptions(s));
    impl_->endpoints = std::make_unique<Endpoints>(*impl_->store, impl_->settings);
    if (!s.staticDir.empty()) {
        if (!std::filesystem::is_directory(s.staticDir)) {
            impl_->log("static folder " + s.staticDir.string() + " does not exist: its files answer 404");
        }
        impl_->staticFiles = std::make_unique<StaticFiles>(s.staticDir);
    }

    HttpServer::Options http;
    // Copies just the ConnectionLimits part that both types share; the other options are set one
    // by one.
    static_cast<ConnectionLimits&>(http) = s;
    // Every form the app sends is far below this; anything larger is refused with 413.
    http.maxBodyBytes = 8192;
    Impl* impl = impl_.get();
    http.handler = [impl](const HttpRequest& request, HttpResponse& response) { impl->handle(request, response); };
    http.describeError = &Endpoints::describeError;
    // Empty parts are logged as "-": a request without client, method or target, answered 400 with
    // no body, gives - "- -" 400 0.
    http.accessLog = [impl](const HttpRequest& request, const HttpResponse& response) {
        // The query may carry a reader's secret; bodies are never logged.
        impl->log((request.client.empty() ? "-" : request.client) + " \"" +
                  (request.method.empty() ? "-" : request.method) + " " +
                  (request.target.empty() ? "-" : redactTarget(request.target)) + "\" " +
                  std::to_string(response.status) + " " + std::to_string(response.body.size()));
    };
    http.log = s.log;
    impl_->http = std::make_unique<HttpServer>(std::move(http));
}

ApiServer::~ApiServer() { stop(); }

void ApiServer::Impl::handle(const HttpRequest& request, HttpResponse& response) const {
    try {
        // rfind from position 0 tests for a prefix. Without a static folder these paths go to the
        // endpoints too.
        if (staticFiles && request.path.rfind(StaticFiles::kPrefix, 0) == 0) {
            staticFiles->serve(request, response);
        } else {
            endpoints->handle(request, response);
        }
    } catch (const std::exception& e) {
        log("error in " + request.method + " " + request.path + ": " + e.what());
        // Starts from an empty response, so nothing written before the exception is sent along
        // with the 500.
        response = HttpResponse();
        response.status = 500;
    }
    if (response.status >= 400) {
        Endpoints::describeError(response);
    }
}

std::string ApiServer::start() {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.stateMutex);
    // Also refused after stop, which has destroyed the endpoints and the store. A failed bind
    // leaves started false.
    if (impl.started || impl.stopped) {
        throw std::logic_error("ApiServer::start called twice");
    }
    ignoreBrokenPipes();
    const std::string& host = impl.settings.host.empty() ? std::string("0.0.0.0") : impl.settings.host;
    int port = 0;
    try {
        port = impl.http->bind(host, impl.settings.port);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot listen on " + urlHost(host) + ":" + std::to_string(impl.settings.port) +
                                 " (address in use, or not an address of this machine)");
    }
    impl.baseUrl = "http://" + urlHost(host == "0.0.0.0" ? "127.0.0.1" : host == "::" ? "::1" : host) + ":" +
                   std::to_string(port);
    impl.endpoints->setBaseUrl(impl.baseUrl);
    impl.http->start();
    impl.started = true;
    return impl.baseUrl;
}

// Can be called repeatedly, and the destructor calls it too. The lock is held to the end, so a
// second caller returns only once the first has finished. HTTP stops before the endpoints and the
// store are destroyed, because requests use both.
void ApiServer::stop() {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.stateMutex);
    if (impl.stopped) {
        return;
    }
    impl.stopped = true;
    impl.http->stop();
    impl.endpoints.reset();
    impl.store.reset();
}

// Takes no lock: holding stateMutex while waiting would keep stop from ever ending the wait.
void ApiServer::wait() { impl_->http->wait(); }

std::string ApiServer::baseUrl() const { return impl_->baseUrl; }

// The reference is valid only until stop, which destroys the store.
Store& ApiServer::store() {
    if (!impl_->store) {
        throw std::logic_error("the server has stopped");
    }
    return *impl_->store;
}

}  // namespace ebrin::server
