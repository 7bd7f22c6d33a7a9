#include "server/ApiServer.h"

#include "server/Endpoints.h"
#include "server/Seed.h"
#include "server/Store.h"
#include "server/Text.h"

#include <httplib.h>

#include <sys/socket.h>

#include <csignal>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace ebrin::server {

struct ApiServer::Impl {
    Settings settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<Endpoints> endpoints;
    httplib::Server http;
    std::thread thread;
    std::string baseUrl;
    // The listening socket, seen when the library makes it.
    int listenSocket = -1;

    std::mutex stopMutex;
    bool stopped = false;

    std::mutex doneMutex;
    std::condition_variable doneChanged;
    bool started = false;
    bool done = false;

    void log(const std::string& line) const {
        if (settings.log) {
            settings.log(line);
        }
    }

    void configure();
};

namespace {

void ignoreBrokenPipes() {
    // A reader that hangs up mid-answer must not end the process: writes
    // to its socket then fail with EPIPE instead of raising SIGPIPE.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        std::signal(SIGPIPE, SIG_IGN);
    }
}

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

ApiServer::ApiServer(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    const Settings& s = impl_->settings;
    if (s.database.empty()) {
        throw std::runtime_error("no database file given");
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
    if (s.database.has_parent_path()) {
        std::filesystem::create_directories(s.database.parent_path());
    }
    impl_->store = std::make_unique<Store>(storeOptions(s));
    impl_->endpoints = std::make_unique<Endpoints>(*impl_->store, impl_->settings);
    impl_->configure();
}

ApiServer::~ApiServer() { stop(); }

void ApiServer::Impl::configure() {
    const int threads = settings.threads;
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    // Without TCP_NODELAY every answer waits for the peer's delayed ACK (about 40 ms).
    http.set_tcp_nodelay(true);
    // SO_REUSEADDR only: the library's default adds SO_REUSEPORT, which
    // would let a second server bind the same port and share its traffic.
    http.set_socket_options([this](int socket) {
        int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket = socket;
    });
    http.set_keep_alive_max_count(static_cast<std::size_t>(settings.keepAliveMaxCount));
    http.set_keep_alive_timeout(settings.keepAliveTimeoutSeconds);
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    // Every form the app sends is far below this; anything larger is refused with 413.
    http.set_payload_max_length(8192);
    http.set_file_extension_and_mimetype_mapping("webp", "image/webp");

    if (!settings.staticDir.empty()) {
        if (std::filesystem::is_directory(settings.staticDir)) {
            http.set_mount_point("/static", settings.staticDir.string(), {{"Cache-Control", "public, max-age=3600"}});
        } else {
            log("static folder " + settings.staticDir.string() + " does not exist: its files answer 404");
        }
    }

    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        endpoints->handle(request, response);
    };
    // One catch-all per method: the endpoints route by path themselves,
    // which also lets them tell an unknown path (404) from a wrong method (405).
    http.Get(".*", handle);
    http.Post(".*", handle);
    http.Put(".*", handle);
    http.Patch(".*", handle);
    http.Delete(".*", handle);
    http.Options(".*", handle);

    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& response) {
            Endpoints::describeError(response);
            return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler([this](const httplib::Request& request, httplib::Response& response,
                                      std::exception_ptr error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        log("error in " + request.method + " " + request.path + ": " + what);
        response.status = 500;
        response.body.clear();
        Endpoints::describeError(response);
    });
    http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // The query may carry a reader's secret; bodies are never logged.
        log(request.remote_addr + " \"" + request.method + " " + redactTarget(request.target) + "\" " +
            std::to_string(response.status) + " " + std::to_string(response.body.size()));
    });
}

std::string ApiServer::start() {
    Impl& impl = *impl_;
    if (impl.started || impl.stopped) {
        throw std::logic_error("ApiServer::start called twice");
    }
    ignoreBrokenPipes();
    const std::string& host = impl.settings.host.empty() ? std::string("0.0.0.0") : impl.settings.host;
    int port = impl.settings.port;
    if (port == 0) {
        port = impl.http.bind_to_any_port(host);
    } else if (!impl.http.bind_to_port(host, port)) {
        port = -1;
    }
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + urlHost(host) + ":" + std::to_string(impl.settings.port) +
                                 " (address in use, or not an address of this machine)");
    }
    // The library listens with a backlog of 5: a burst of new connections
    // overflows it and the kernel drops their handshakes. Listening again
    // on the same socket only raises the backlog.
    if (impl.listenSocket >= 0) {
        ::listen(impl.listenSocket, SOMAXCONN);
    }
    impl.baseUrl = "http://" + urlHost(host == "0.0.0.0" ? "127.0.0.1" : host == "::" ? "::1" : host) + ":" +
                   std::to_string(port);
    impl.endpoints->setBaseUrl(impl.baseUrl);
    {
        std::lock_guard<std::mutex> lock(impl.doneMutex);
        impl.started = true;
    }
    impl.thread = std::thread([&impl] {
        impl.http.listen_after_bind();
        std::lock_guard<std::mutex> lock(impl.doneMutex);
        impl.done = true;
        impl.doneChanged.notify_all();
    });
    return impl.baseUrl;
}

void ApiServer::stop() {
    Impl& impl = *impl_;
    std::lock_guard<std::mutex> lock(impl.stopMutex);
    if (impl.stopped) {
        return;
    }
    impl.stopped = true;
    if (impl.thread.joinable()) {
        // The library's stop() does nothing before its listening loop has
        // begun, so it is given once the loop runs; then the loop drains the
        // requests in flight and ends.
        std::unique_lock<std::mutex> doneLock(impl.doneMutex);
        bool asked = false;
        while (!impl.done) {
            if (!asked && impl.http.is_running()) {
                impl.http.stop();
                asked = true;
            }
            impl.doneChanged.wait_for(doneLock, std::chrono::milliseconds(20));
        }
        doneLock.unlock();
        impl.thread.join();
    }
    impl.endpoints.reset();
    impl.store.reset();
}

void ApiServer::wait() {
    Impl& impl = *impl_;
    std::unique_lock<std::mutex> lock(impl.doneMutex);
    impl.doneChanged.wait(lock, [&impl] { return impl.done || !impl.started; });
}

std::string ApiServer::baseUrl() const { return impl_->baseUrl; }

Store& ApiServer::store() {
    if (!impl_->store) {
        throw std::logic_error("the server has stopped");
    }
    return *impl_->store;
}

}  // namespace ebrin::server
