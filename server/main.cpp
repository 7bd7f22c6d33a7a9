// ebrin-server: the reference API server of the Ebrin reader, and its
// administration commands.
#include "server/Admin.h"
#include "server/ApiServer.h"
#include "server/Seed.h"
#include "server/Store.h"
#include "server/Text.h"

#include <CLI/CLI.hpp>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

using ebrin::server::Settings;

// "HOST:PORT", "[IPv6]:PORT" or ":PORT" (every address).
bool parseListen(const std::string& text, Settings& settings) {
    // The last colon is the separator, so the colons inside "[::1]:8080" stay with the host.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string host = text.substr(0, colon);
    // The size test comes first because front() and back() are undefined on the empty host of
    // ":8080".
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string port = text.substr(colon + 1);
    // Digits only, and five at most, so std::stoi below can neither throw nor overflow; the
    // largest value it sees is 99999.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    const int number = std::stoi(port);
    if (number > 65535) {
        return false;
    }
    // Settings are written only after every check has passed, so a refused text leaves them as
    // they were.
    settings.host = host.empty() ? "0.0.0.0" : host;
    settings.port = number;
    return true;
}

// Called from several threads: it serves as the server's log callback, and serve and its stopper
// thread call it directly. The one static mutex keeps lines whole. The stamp is taken before the
// lock, so two neighbouring lines can be slightly out of time order.
void logLine(const std::string& line) {
    static std::mutex mutex;
    using namespace std::chrono;
    const std::string stamp =
        ebrin::server::utcTimestamp(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    std::lock_guard<std::mutex> lock(mutex);
    std::cerr << stamp << " " << line << std::endl;
}

// Rounds to the nearest millisecond, so 0.25 gives 250. A plain cast would lose a millisecond
// whenever the floating-point product fell just under a whole number.
std::int64_t toMilliseconds(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1000.0)); }

// Runs the server on the calling thread until it ends, by a signal or by itself. Signals must be
// blocked before the server exists, and the stopper thread must be joined before the server and
// the other locals it refers to are destroyed.
int serve(Settings settings) {
    // Every open connection is a file descriptor: take as many as the system allows this process.
    rlimit files{};
    // Raising the soft limit up to the hard one needs no privilege. A failure is ignored: the
    // server then runs with the limit it was given.
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        setrlimit(RLIMIT_NOFILE, &files);
    }
    // Block the stop signals in every thread the server starts; one thread
    // takes them with sigwait and stops the server in an orderly way.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGUSR1);
    // Threads inherit the mask of the thread that creates them, so this has to precede the
    // construction of the server. A thread with SIGTERM unblocked could receive it and end the
    // whole process by the default action.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ebrin::server::ApiServer server(std::move(settings));
    const std::string url = server.start();
    std::cout << "ebrin-server: listening on " << url << std::endl;

    // Atomic because this thread sets it while the stopper reads it.
    std::atomic<bool> ended{false};
    std::thread stopper([&server, &signals, &ended] {
        for (;;) {
            int signal = 0;
            // A blocked signal stays pending, so one that arrived during start-up, before this
            // thread ran, is still taken here.
            sigwait(&signals, &signal);
            if (signal != SIGUSR1) {
                logLine(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
                // Called while the main thread is in server.wait(). serve calls stop() again at
                // its end, so stop() has to bear a second call.
                server.stop();
                return;
            }
            // SIGUSR1 only wakes this thread once serving has ended; one sent
            // from outside before that must not leave SIGTERM unanswered.
            if (ended) {
                return;
            }
        }
    });
    server.wait();
    // The server may have ended by itself; wake the stopper either way.
    ended = true;
    // The flag must be set before this signal is sent: a stopper that woke to find it false would
    // wait again, and the join would hang. If the stopper has already returned after SIGINT or
    // SIGTERM, its handle is still valid because it has not been joined, and the signal has no
    // effect.
    pthread_kill(stopper.native_handle(), SIGUSR1);
    // Destroying a thread that has not been joined would terminate the process. The join also
    // ensures that a stop() begun by the stopper has returned before the server goes away.
    stopper.join();
    // When the server ended by itself, the stopper left through SIGUSR1 without stopping it, and
    // this is the first stop() call.
    server.stop();
    logLine("stopped");
    return 0;
}

}  // namespace

// Parses the options, then either runs one administration command on the store or serves. The exit
// status is 2 for a malformed --listen, 1 for an exception, 0 after an orderly stop, and otherwise
// what the command or the option parser returns.
int main(int argc, char** argv) {
    CLI::App app{"ebrin-server: the API server of the Ebrin reader (comments, presents, lineup, pages).\n"
                 "Without a subcommand it serves; the subcommands administer the database."};
    // Lets the options below also stand after a subcommand's name. Subcommands take this setting
    // over when they are created, so it must precede AdminCommands.
    app.fallthrough();

    // The options are bound by reference to this object and the locals below, which must therefore
    // outlive the parsing. Their values at binding time are the defaults shown in the help.
    Settings settings;
    std::string listen = "127.0.0.1:8080";
    std::string database;
    std::string staticDir;
    std::string seedFile;
    std::string keyFile;
    // The intervals are read as seconds with a fraction and go into the limits as milliseconds
    // after parsing; the hourly limits are bound to the settings directly.
    double commentInterval = 5;
    double reportInterval = 2;
    bool quiet = false;

    app.add_option("--listen", listen, "Address and port to listen on (port 0: any free port)")
        ->capture_default_str();
    // The environment variable also satisfies required(); a value on the command line takes
    // precedence over it.
    app.add_option("--db", database,
                   "SQLite database file (created when missing), or a postgresql:// URL (keep its password in"
                   " ~/.pgpass or this variable, not on the command line)")
        ->envname("EBRIN_SERVER_DB")
        ->required();
    app.add_option("--static", staticDir, "Folder served under /static/ (lineup icons)");
    app.add_option("--seed", seedFile, "JSON seed read into a new database");
    app.add_option("--project-id", settings.projectId, "The project this server answers for")->capture_default_str();
    app.add_option("--public-url", settings.publicUrl, "Base of the icon addresses, when clients reach us elsewhere");
    app.add_option("--key-file", keyFile, "File holding the key of the readers' secret hashes (default: in the database)");
    app.add_option("--min-version", settings.minimumVersion, "Apps below this version are asked to update")
        ->capture_default_str();
    app.add_option("--store-url", settings.storeUrl, "Store page that an app asked to update opens");
    app.add_option("--comment-interval", commentInterval, "Seconds between two comments of a reader (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--comments-per-hour", settings.limits.commentsPerHour, "Comments per reader and hour (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--report-interval", reportInterval, "Seconds between two reports of a reader (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--reports-per-hour", settings.limits.reportsPerHour, "Reports per reader and hour (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--reports-to-hide", settings.limits.reportsToHide,
                   "Distinct readers whose reports hide a comment (0: never)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--comment-list-limit", settings.limits.commentListLimit,
                   "Newest comments of a chapter in one answer (0: all)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--contact-per-hour", settings.limits.contactMessagesPerHour,
                   "Contact messages per hour, all senders together (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--registrations-per-hour-per-client", settings.limits.registrationsPerHourPerClient,
                   "New readers per client address and hour, all servers together (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--comments-per-hour-per-client", settings.limits.commentsPerHourPerClient,
                   "Comments per client address and hour, all servers together (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    // Range includes both ends, so 0 threads is refused during parsing, before any server is
    // built.
    app.add_option("--threads", settings.threads, "Request threads (they run complete requests only)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1024));
    app.add_option("--max-connections", settings.maxConnections, "Open connections, all clients together")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--max-connections-per-client", settings.maxConnectionsPerClient,
                   "Open connections from one client address (trusted proxies excepted)")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--request-timeout", settings.requestTimeoutSeconds,
                   "Seconds a request may take to arrive whole")
        ->capture_default_str()
        ->check(CLI::Range(1, 300));
    app.add_option("--write-timeout", settings.writeTimeoutSeconds,
                   "Seconds an answer may wait for the client to read on")
        ->capture_default_str()
        ->check(CLI::Range(1, 300));
    // Unlike the timeouts around it, this one accepts 0, which leaves requests in flight no time
    // to finish.
    app.add_option("--stop-grace", settings.stopGraceSeconds,
                   "Seconds that stopping lets requests in flight finish before it closes every connection")
        ->capture_default_str()
        ->check(CLI::Range(0, 300));
    app.add_option("--trusted-proxy", settings.trustedProxies,
                   "Address of a reverse proxy whose X-Forwarded-For names the client (repeatable)");
    app.add_option("--keep-alive", settings.keepAliveMaxCount, "Requests per kept-alive connection")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000000));
    app.add_option("--keep-alive-timeout", settings.keepAliveTimeoutSeconds, "Seconds an idle connection stays open")
        ->capture_default_str()
        ->check(CLI::Range(1, 300));
    app.add_flag("--quiet", quiet, "No access log");

    // Must be built before parsing, so that the parser knows the subcommands; chosen() has its
    // answer only afterwards.
    ebrin::server::AdminCommands admin(app);
    // The macro returns from main on a parse error and also for --help, so nothing below runs in
    // those cases.
    CLI11_PARSE(app, argc, argv);

    // Checked before the choice between command and server, so a malformed --listen stops an
    // administration command too.
    if (!parseListen(listen, settings)) {
        std::cerr << "ebrin-server: --listen wants HOST:PORT, for example 127.0.0.1:8080\n";
        return 2;
    }
    settings.database = database;
    settings.staticDir = staticDir;
    settings.seedFile = seedFile;
    settings.keyFile = keyFile;
    // With the defaults this gives 5000 and 2000 ms. It has to happen before storeOptions or serve
    // takes the settings.
    settings.limits.commentIntervalMs = toMilliseconds(commentInterval);
    settings.limits.reportIntervalMs = toMilliseconds(reportInterval);
    // Without the callback there is no access log, but serve calls logLine directly, so its stop
    // messages appear even with --quiet.
    if (!quiet) {
        settings.log = logLine;
    }

    try {
        if (admin.chosen()) {
            // Opening the store creates a missing database and brings an old schema up to date, so
            // even a command that only lists can change the file.
            ebrin::server::Store store(ebrin::server::storeOptions(settings));
            return admin.run(store, std::cout, std::cerr);
        }
        // The settings are moved away here; nothing after this may read them.
        return serve(std::move(settings));
    } catch (const std::exception& e) {
        // Failures to open the database and those thrown while the server is built or started end
        // here as one line for the operator.
        std::cerr << "ebrin-server: " << e.what() << "\n";
        return 1;
    }
}
