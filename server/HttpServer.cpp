/*
 * Serves HTTP/1.1 with one epoll thread that owns the sockets and a pool of worker threads that
 * run the handler. Bytes go from readable through the parser in process to dispatch, which queues
 * a Job; work runs it, stores an Answer and wakes the loop, and deliverAnswers passes it to
 * respond and writable. Jobs and answers cross between the threads, each under its own mutex, and
 * name their connection by id, so a connection may end while its request runs. bind must come
 * before start, and stop joins the threads.
 */
#include "server/HttpServer.h"

#include "server/ClientAddress.h"
#include "server/RequestParser.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace ebrin::server {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Keys in epoll's user data. Connection ids start at 2 (nextId), so they do not collide with these
// two.
constexpr std::uint64_t kListenKey = 0;
constexpr std::uint64_t kWakeKey = 1;
// How often deadlines are looked at, and how long a refused connection is
// read (and what it sends thrown away) so that the refusal reaches it
// rather than a reset.
constexpr milliseconds kSweep{100};
constexpr seconds kLinger{2};
constexpr seconds kShedReport{10};
// Requests that may wait for a request thread, per thread.
constexpr std::size_t kQueuedPerThread = 64;

// A connection goes from Reading to Handling to Writing, then back to Reading, or on to Draining
// if it is to end. A refusal skips Handling.
enum class Phase { Reading, Handling, Writing, Draining };

// The state of one socket, touched by the loop thread alone and therefore without a lock. The id
// is its lasting name: the kernel may give a closed fd number to a later connection, while ids are
// not reused.
struct Connection {
    Connection(std::uint64_t id, int fd, std::string peer, RequestParser::Limits limits)
        : id(id), fd(fd), peer(std::move(peer)), parser(limits) {}

    std::uint64_t id;
    int fd;
    std::string peer;
    bool counted = false;  // against the connection limits
    RequestParser parser;
    std::string in;
    std::string out;
    std::size_t sent = 0;
    Phase phase = Phase::Reading;
    // False between requests, which sweep takes as idle: an idle connection that times out is
    // closed silently, a started request gets a 408.
    bool requestStarted = false;
    bool continueSent = false;
    bool closeAfter = false;
    bool peerClosed = false;
    bool dead = false;
    // Taken out of the loop's watch while its request runs (the peer hung up).
    bool unwatched = false;
    int served = 0;
    std::uint32_t events = EPOLLIN;
    // Its meaning follows the phase: the wait for a request or for its end while Reading, progress
    // while Writing, the linger while Draining. It is ignored while Handling.
    Clock::time_point deadline;
};

struct Job {
    std::uint64_t id;
    HttpRequest request;
    bool keepAlive;
};

// Carries the request back too, because respond needs its method to leave out the body for HEAD.
struct Answer {
    std::uint64_t id;
    HttpRequest request;
    HttpResponse response;
    bool keepAlive;
};

// One kind of load shed: the first occurrence is logged at once, later
// ones are counted and summed up every ten seconds.
class ShedLog {
public:
    explicit ShedLog(std::string what) : what_(std::move(what)) {}

    // The first note finds reported_ false and logs at once. If 40 more follow within ten seconds
    // they are only counted, and the sweep after that time logs 40 with the latest state.
    void note(const std::function<void(const std::string&)>& log, Clock::time_point now, const std::string& state) {
        ++pending_;
        state_ = state;
        if (!reported_ || now - last_ >= kShedReport) {
            flush(log, now);
        }
    }

    void flush(const std::function<void(const std::string&)>& log, Clock::time_point now) {
        if (pending_ == 0) {
            return;
        }
        if (log) {
            log("shedding load: " + what_ + " (" + std::to_string(pending_) + " since the last report; " + state_ + ")");
        }
        pending_ = 0;
        last_ = now;
        reported_ = true;
    }

    void flushIfDue(const std::function<void(const std::string&)>& log, Clock::time_point now) {
        if (pending_ > 0 && now - last_ >= kShedReport) {
            flush(log, now);
        }
    }

private:
    std::string what_;
    std::string state_;
    std::size_t pending_ = 0;
    bool reported_ = false;
    Clock::time_point last_;
};

std::string peerText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(address).sin6_addr, text, sizeof text);
    }
    // The spelling matters, because peer is the key of perClient and is compared with the trusted
    // proxies as text. The raw text stays if canonicalAddress gives nothing.
    const std::string canonical = canonicalAddress(text);
    return canonical.empty() ? std::string(text) : canonical;
}

// HTTP gives these statuses no body, so respond writes neither a Content-Length nor content for
// them.
bool bodyless(int status) { return status < 200 || status == 204 || status == 304; }

}  // namespace

struct HttpServer::Loop {
    explicit Loop(Options o)
        : options(std::move(o)),
          shedTotal("refused a connection with 503: the server holds as many as it may"),
          shedClient("refused a connection with 429: its address holds as many as it may"),
          shedQueue("refused a request with 503: too many wait for a request thread"),
          shedFiles("no file descriptor left for a new connection: accepting pauses"),
          shedSlow("closed a connection whose request did not arrive in time"),
          shedWrite("closed a connection that did not read its answer in time") {
        limits.body = options.maxBodyBytes;
        // Counts at least one thread, as start also creates at least one: 8 threads let 512
        // requests wait, 0 threads 64.
        maxQueued = static_cast<std::size_t>(std::max(1, options.threads)) * kQueuedPerThread;
    }

    ~Loop() {
        // beginStop sets listenFd to -1 when it closes it, so a stopped server does not close that
        // number again here.
        for (int fd : {listenFd, epollFd, wakeFd}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    Options options;
    RequestParser::Limits limits;
    std::size_t maxQueued;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;

    std::thread thread;
    std::vector<std::thread> workers;
    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<Job> jobs;
    bool workersEnd = false;
    std::mutex answersMutex;
    std::vector<Answer> answers;

    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    // Ids closed during the current round of run. They are erased at its end, so references and
    // iterators in use until then stay valid.
    std::vector<std::uint64_t> closed;
    std::unordered_map<std::string, int> perClient;
    std::uint64_t nextId = 2;
    int serving = 0;
    bool acceptPaused = false;
    Clock::time_point acceptResume;

    // Set by stop from another thread, hence atomic; stopping is the loop thread's own flag and
    // needs no protection.
    std::atomic<bool> stopRequested{false};
    bool stopping = false;
    Clock::time_point graceEnd;

    // Guards the three flags below, through which start, stop and wait agree.
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool started = false;
    bool stopCalled = false;
    bool finished = false;

    ShedLog shedTotal, shedClient, shedQueue, shedFiles, shedSlow, shedWrite;

    void log(const std::string& line) const {
        if (options.log) {
            options.log(line);
        }
    }

    std::string openState() const {
        return std::to_string(serving) + " connections open, limit " + std::to_string(options.maxConnections);
    }

    void run();
    void acceptAll(Clock::time_point now);
    void readable(Connection& c, Clock::time_point now);
    void writable(Connection& c, Clock::time_point now);
    void process(Connection& c, Clock::time_point now);
    void dispatch(Connection& c, Clock::time_point now);
    void respond(Connection& c, const HttpRequest& request, HttpResponse& response, bool keepAlive,
                 Clock::time_point now);
    // Answers a request the server refuses by itself and closes the connection.
    void refuse(Connection& c, const HttpRequest& request, int status, Clock::time_point now);
    // The same for a request that was not read whole (or not at all).
    void refuse(Connection& c, int status, Clock::time_point now);
    void close(Connection& c);
    void watch(Connection& c, std::uint32_t events);
    void deliverAnswers(Clock::time_point now);
    void sweep(Clock::time_point now);
    void beginStop(Clock::time_point now);
    void work();
    // Adds to the eventfd, which ends the loop's epoll_wait. Several wakes may merge into one,
    // which is enough because deliverAnswers takes all waiting answers at once.
    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
};

HttpServer::HttpServer(Options options) : loop_(std::make_unique<Loop>(std::move(options))) {}

HttpServer::~HttpServer() { stop(); }

// Tries the addresses from getaddrinfo in turn and keeps the first that both binds and listens. An
// empty host means the wildcard address, through AI_PASSIVE without a name. With port 0 the system
// picks a port, so the result is read back from the socket.
int HttpServer::bind(const std::string& host, int port) {
    Loop& loop = *loop_;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0) {
        throw std::runtime_error("HttpServer::bind: " + host + " is not an address of this machine");
    }
    int error = 0;
    for (addrinfo* a = found; a != nullptr && loop.listenFd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // SO_REUSEADDR only: SO_REUSEPORT would let a second server bind
        // the same port and silently share its traffic.
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            loop.listenFd = fd;
        } else {
            // Saved before close, which may change errno.
            error = errno;
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (loop.listenFd < 0) {
        throw std::runtime_error("HttpServer::bind: " + std::string(std::strerror(error)));
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(loop.listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

void HttpServer::start() {
    Loop& loop = *loop_;
    if (loop.listenFd < 0) {
        throw std::logic_error("HttpServer::start: bind first");
    }
    loop.epollFd = epoll_create1(EPOLL_CLOEXEC);
    loop.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop.epollFd < 0 || loop.wakeFd < 0) {
        throw std::runtime_error(std::string("HttpServer::start: ") + std::strerror(errno));
    }
    epoll_event listen{EPOLLIN, {}};
    listen.data.u64 = kListenKey;
    epoll_event wake{EPOLLIN, {}};
    wake.data.u64 = kWakeKey;
    epoll_ctl(loop.epollFd, EPOLL_CTL_ADD, loop.listenFd, &listen);
    epoll_ctl(loop.epollFd, EPOLL_CTL_ADD, loop.wakeFd, &wake);
    {
        std::lock_guard<std::mutex> lock(loop.stateMutex);
        loop.started = true;
    }
    for (int i = 0; i < std::max(1, loop.options.threads); ++i) {
        loop.workers.emplace_back([&loop] { loop.work(); });
    }
    loop.thread = std::thread([&loop] { loop.run(); });
}

// Only the first call after start joins the threads; others wait until it has finished. It must
// not be called from the handler, because it would then join its own thread.
void HttpServer::stop() {
    Loop& loop = *loop_;
    {
        std::unique_lock<std::mutex> lock(loop.stateMutex);
        if (!loop.started) {
            loop.finished = true;
            loop.stateChanged.notify_all();
            return;
        }
        if (loop.stopCalled) {
            loop.stateChanged.wait(lock, [&loop] { return loop.finished; });
            return;
        }
        loop.stopCalled = true;
    }
    // The flag is set before the wake, so the round that the wake starts sees it. The loop is
    // joined before the workers, because its end is what tells them to end.
    loop.stopRequested = true;
    loop.wake();
    loop.thread.join();
    for (std::thread& worker : loop.workers) {
        worker.join();
    }
    std::lock_guard<std::mutex> lock(loop.stateMutex);
    loop.finished = true;
    loop.stateChanged.notify_all();
}

// Returns at once if the server is not started, otherwise once stop has joined the threads.
void HttpServer::wait() {
    Loop& loop = *loop_;
    std::unique_lock<std::mutex> lock(loop.stateMutex);
    loop.stateChanged.wait(lock, [&loop] { return loop.finished || !loop.started; });
}

void HttpServer::Loop::run() {
    std::vector<epoll_event> events(256);
    Clock::time_point lastSweep = Clock::now();
    while (true) {
        // Waits at most 100 ms, so deadlines are checked even when no event arrives.
        const int n = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()),
                                 static_cast<int>(kSweep.count()));
        const Clock::time_point now = Clock::now();
        for (int i = 0; i < n; ++i) {
            const std::uint64_t key = events[static_cast<std::size_t>(i)].data.u64;
            const std::uint32_t what = events[static_cast<std::size_t>(i)].events;
            if (key == kListenKey) {
                acceptAll(now);
                continue;
            }
            if (key == kWakeKey) {
                std::uint64_t count = 0;
                // Resets the eventfd before deliverAnswers takes the answers. An answer pushed
                // after that swap writes to it again and so starts another round.
                [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
                continue;
            }
            const auto it = connections.find(key);
            if (it == connections.end() || it->second->dead) {
                continue;
            }
            Connection& c = *it->second;
            // Hang-ups go to readable as well, because unread bytes may still come before the end
            // of the stream.
            if ((what & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && (c.phase == Phase::Reading || c.phase == Phase::Draining)) {
                readable(c, now);
            } else if ((what & EPOLLOUT) != 0 && c.phase == Phase::Writing) {
                writable(c, now);
            } else if ((what & (EPOLLHUP | EPOLLERR)) != 0) {
                c.peerClosed = true;
                if (c.phase != Phase::Handling) {
                    close(c);
                } else {
                    // A hang-up is reported again and again until the answer is ready.
                    epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
                    c.unwatched = true;
                }
            }
        }
        deliverAnswers(now);
        if (stopRequested && !stopping) {
            beginStop(now);
        }
        if (now - lastSweep >= kSweep || stopping) {
            sweep(now);
            lastSweep = now;
        }
        for (std::uint64_t id : closed) {
            connections.erase(id);
        }
        closed.clear();
        // Requests still running keep the loop going until they are answered, or until sweep
        // closes their connections at the end of the grace time.
        if (stopping && connections.empty()) {
            break;
        }
    }
    std::lock_guard<std::mutex> lock(jobsMutex);
    // Requests that no thread has begun are refused: their connections are closed.
    jobs.clear();
    // Set under jobsMutex, so that a worker cannot find it false and then miss the notification
    // before it sleeps.
    workersEnd = true;
    jobsReady.notify_all();
}

void HttpServer::Loop::acceptAll(Clock::time_point now) {
    while (!stopping) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                shedFiles.note(options.log, now, openState());
                // The listening socket stays readable while connections wait, so epoll_wait would
                // return at once again and again. sweep adds it back after about 100 ms.
                epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
                acceptPaused = true;
                acceptResume = now + kSweep;
            }
            return;
        }
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        auto owned = std::make_unique<Connection>(nextId++, fd, peerText(address), limits);
        Connection& c = *owned;
        epoll_event event{EPOLLIN, {}};
        event.data.u64 = c.id;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
        // Registered and stored before the limits are checked, since a refusal too is written,
        // drained and timed by the loop. A refused connection keeps counted false, so close leaves
        // the counters alone.
        connections.emplace(c.id, std::move(owned));
        const bool trusted =
            std::find(options.trustedProxies.begin(), options.trustedProxies.end(), c.peer) != options.trustedProxies.end();
        if (serving >= options.maxConnections) {
            shedTotal.note(options.log, now, openState());
            refuse(c, 503, now);
            continue;
        }
        int& fromPeer = perClient[c.peer];
        // A trusted proxy brings many clients from one address, so only the total limit applies to
        // it.
        if (!trusted && fromPeer >= options.maxConnectionsPerClient) {
            shedClient.note(options.log, now,
                            std::to_string(fromPeer) + " open from " + c.peer + ", limit " +
                                std::to_string(options.maxConnectionsPerClient));
            refuse(c, 429, now);
            continue;
        }
        ++fromPeer;
        ++serving;
        c.counted = true;
        c.deadline = now + seconds(options.keepAliveTimeoutSeconds);
    }
}

void HttpServer::Loop::readable(Connection& c, Clock::time_point now) {
    char buffer[16 * 1024];
    // Bounds what is buffered to the largest head and body plus 64 KiB. The rest stays in the
    // kernel, and epoll, level-triggered here, reports it again.
    const std::size_t most = limits.head + limits.body + 64 * 1024;
    while (c.in.size() < most) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (c.phase != Phase::Draining) {
                c.in.append(buffer, static_cast<std::size_t>(n));
            }
            continue;
        }
        if (n == 0) {
            c.peerClosed = true;
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            close(c);
            return;
        }
        break;
    }
    if (c.phase == Phase::Draining) {
        if (c.peerClosed) {
            close(c);
        }
        return;
    }
    process(c, now);
    // The peer ended before its request was whole, so no answer is due. If it closed only its
    // sending side after a whole request, the phase is already past Reading and the answer is
    // still sent.
    if (!c.dead && c.peerClosed && c.phase == Phase::Reading) {
        close(c);
    }
}

void HttpServer::Loop::process(Connection& c, Clock::time_point now) {
    // Nothing has arrived, so the connection stays idle and keeps its keep-alive deadline.
    if (c.in.empty() && !c.parser.headDone()) {
        return;
    }
    if (!c.requestStarted) {
        c.requestStarted = true;
        // Set at the first byte and not moved by later ones, so a request that trickles in must
        // still be whole within requestTimeoutSeconds.
        c.deadline = now + seconds(options.requestTimeoutSeconds);
    }
    switch (c.parser.parse(c.in)) {
        case RequestParser::State::NeedMore:
            // Sent once for a request, and only with nothing left in the buffer: a client that is
            // already sending its body needs no go-ahead.
            if (c.parser.expectsContinue() && !c.continueSent && c.in.empty()) {
                c.continueSent = true;
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] const ssize_t n = ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL);
            }
            return;
        case RequestParser::State::Failed:
            refuse(c, c.parser.status(), now);
            return;
        case RequestParser::State::Complete:
            dispatch(c, now);
            return;
    }
}

void HttpServer::Loop::dispatch(Connection& c, Clock::time_point now) {
    HttpRequest request = std::move(c.parser.request());
    request.peer = c.peer;
    request.client = clientAddress(c.peer, request.headerValue("X-Forwarded-For"), options.trustedProxies);
    // The coming answer counts too: with a maximum of 100, the request that finds served at 99
    // fails 99 + 1 < 100, and its answer closes the connection.
    const bool keepAlive = c.parser.keepAlive() && c.served + 1 < options.keepAliveMaxCount;
    c.parser.reset();
    c.requestStarted = false;
    c.continueSent = false;
    {
        std::unique_lock<std::mutex> lock(jobsMutex);
        if (jobs.size() < maxQueued) {
            c.phase = Phase::Handling;
            // Stops reading while the request runs, so further bytes wait in the kernel. epoll
            // reports hang-ups even when no events are asked for.
            watch(c, 0);
            jobs.push_back({c.id, std::move(request), keepAlive});
            jobsReady.notify_one();
            return;
        }
    }
    shedQueue.note(options.log, now, std::to_string(maxQueued) + " waiting, " + openState());
    // The request is moved only when it is queued, so it is still whole here.
    refuse(c, request, 503, now);
}

// The body of each worker thread. The handler runs outside both locks, so requests run side by
// side, and the callbacks must bear calls from several threads at once; refuse also calls
// describeError and accessLog from the loop thread.
void HttpServer::Loop::work() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(jobsMutex);
            jobsReady.wait(lock, [this] { return workersEnd || !jobs.empty(); });
            // An empty queue after the wait means that workersEnd is set.
            if (jobs.empty()) {
                return;
            }
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        HttpResponse response;
        try {
            options.handler(job.request, response);
        } catch (const std::exception& e) {
            log("error in " + job.request.method + " " + job.request.path + ": " + e.what());
            // Drops whatever the handler had filled in before it threw.
            response = HttpResponse();
            response.status = 500;
            if (options.describeError) {
                options.describeError(response);
            }
        }
        if (options.accessLog) {
            options.accessLog(job.request, response);
        }
        {
            std::lock_guard<std::mutex> lock(answersMutex);
            answers.push_back({job.id, std::move(job.request), std::move(response), job.keepAlive});
        }
        wake();
    }
}

void HttpServer::Loop::deliverAnswers(Clock::time_point now) {
    std::vector<Answer> ready;
    {
        std::lock_guard<std::mutex> lock(answersMutex);
        // The swap keeps the lock short, so workers can store new answers while these are sent.
        ready.swap(answers);
    }
    for (Answer& answer : ready) {
        const auto it = connections.find(answer.id);
        if (it == connections.end() || it->second->dead) {
            continue;
        }
        respond(*it->second, answer.request, answer.response, answer.keepAlive, now);
    }
}

void HttpServer::Loop::respond(Connection& c, const HttpRequest& request, HttpResponse& response, bool keepAlive,
                               Clock::time_point now) {
    // Once set, this stays set. A peer that has ended its sending side can make no further
    // request, so its connection closes after this answer.
    c.closeAfter = c.closeAfter || !keepAlive || stopping || c.peerClosed;
    std::string& out = c.out;
    out += "HTTP/1.1 " + std::to_string(response.status) + " " + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        // Both are worked out below from the actual body and from closeAfter, so a handler's own
        // values cannot contradict them.
        if (!sameHeaderName(name, "Content-Length") && !sameHeaderName(name, "Connection")) {
            out += name + ": " + value + "\r\n";
        }
    }
    if (!bodyless(response.status)) {
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    }
    out += c.closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    // HEAD gets the length the body would have, but not the body.
    if (request.method != "HEAD" && !bodyless(response.status)) {
        out += response.body;
    }
    ++c.served;
    c.phase = Phase::Writing;
    c.deadline = now + seconds(options.writeTimeoutSeconds);
    writable(c, now);
}

void HttpServer::Loop::refuse(Connection& c, const HttpRequest& request, int status, Clock::time_point now) {
    HttpResponse response;
    response.status = status;
    if (status == 429 || status == 503) {
        response.setHeader("Retry-After", "1");
    }
    if (options.describeError) {
        options.describeError(response);
    }
    if (options.accessLog) {
        options.accessLog(request, response);
    }
    respond(c, request, response, false, now);
}

void HttpServer::Loop::refuse(Connection& c, int status, Clock::time_point now) {
    HttpRequest& request = c.parser.request();
    request.peer = c.peer;
    // The request may have failed before its headers were read, so the peer itself stands as the
    // client and X-Forwarded-For is not consulted.
    request.client = c.peer;
    refuse(c, request, status, now);
}

void HttpServer::Loop::writable(Connection& c, Clock::time_point now) {
    while (c.sent < c.out.size()) {
        // MSG_NOSIGNAL makes a write to a closed connection fail with an error; otherwise SIGPIPE
        // would by default end the process.
        const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
        if (n > 0) {
            c.sent += static_cast<std::size_t>(n);
            // Moves with every piece sent, so a slow reader of a large answer is kept as long as
            // it takes something within each timeout.
            c.deadline = now + seconds(options.writeTimeoutSeconds);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            watch(c, EPOLLOUT);
            return;
        }
        close(c);
        return;
    }
    c.out.clear();
    c.sent = 0;
    if (c.closeAfter) {
        if (c.peerClosed) {
            close(c);
            return;
        }
        ::shutdown(c.fd, SHUT_WR);
        // Only the sending side is shut so far: closing a socket with unread input can make TCP
        // send a reset, which may destroy the answer before the peer has read it. The peer's end
        // or the linger deadline then closes it.
        c.phase = Phase::Draining;
        c.deadline = now + kLinger;
        watch(c, EPOLLIN);
        return;
    }
    c.phase = Phase::Reading;
    c.deadline = now + seconds(options.keepAliveTimeoutSeconds);
    watch(c, EPOLLIN);
    if (!c.in.empty()) {
        // Bytes of a next request that are already in memory cause no epoll event, so they must be
        // taken up here.
        process(c, now);
    }
}

void HttpServer::Loop::watch(Connection& c, std::uint32_t events) {
    if (c.events == events && !c.unwatched) {
        return;
    }
    epoll_event event{events, {}};
    event.data.u64 = c.id;
    // run removed an unwatched descriptor from epoll, so it must be added again; a modification
    // would fail.
    epoll_ctl(epollFd, c.unwatched ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.fd, &event);
    c.events = events;
    c.unwatched = false;
}

// Closes the socket at once but leaves the entry in the map, marked dead, until run erases it:
// callers still hold references, and sweep may be iterating. A second call does nothing, so the
// counters drop only once.
void HttpServer::Loop::close(Connection& c) {
    if (c.dead) {
        return;
    }
    c.dead = true;
    epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    if (c.counted) {
        --serving;
        const auto it = perClient.find(c.peer);
        if (it != perClient.end() && --it->second <= 0) {
            // Drops the entry at zero, so the map does not keep every address that ever connected.
            perClient.erase(it);
        }
    }
    closed.push_back(c.id);
}

void HttpServer::Loop::beginStop(Clock::time_point now) {
    stopping = true;
    graceEnd = now + seconds(options.stopGraceSeconds);
    epoll_ctl(epollFd, EPOLL_CTL_DEL, listenFd, nullptr);
    ::close(listenFd);
    listenFd = -1;
}

void HttpServer::Loop::sweep(Clock::time_point now) {
    if (acceptPaused && now >= acceptResume && !stopping) {
        epoll_event listen{EPOLLIN, {}};
        listen.data.u64 = kListenKey;
        epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &listen);
        acceptPaused = false;
    }
    const bool graceOver = stopping && now >= graceEnd;
    for (auto& [id, owned] : connections) {
        Connection& c = *owned;
        if (c.dead) {
            continue;
        }
        const bool idle = c.phase == Phase::Reading && !c.requestStarted;
        // A stop ends idle connections at once and the others when the grace time is over, even if
        // a handler still runs; deliverAnswers then drops its answer.
        if (graceOver || (stopping && idle)) {
            close(c);
            continue;
        }
        // A running handler has no deadline here; the stored one is left over from reading the
        // request.
        if (now < c.deadline || c.phase == Phase::Handling) {
            continue;
        }
        if (idle || c.phase == Phase::Draining) {
            close(c);
        } else if (c.phase == Phase::Reading) {
            shedSlow.note(options.log, now,
                          "a request must arrive within " + std::to_string(options.requestTimeoutSeconds) + " s");
            refuse(c, 408, now);
        } else if (c.phase == Phase::Writing) {
            shedWrite.note(options.log, now, "an answer must move on within " +
                                                 std::to_string(options.writeTimeoutSeconds) + " s");
            close(c);
        }
    }
    for (ShedLog* shed : {&shedTotal, &shedClient, &shedQueue, &shedFiles, &shedSlow, &shedWrite}) {
        // Sums up a burst that has ended, since no further note would come to report it.
        shed->flushIfDue(options.log, now);
    }
}

}  // namespace ebrin::server
