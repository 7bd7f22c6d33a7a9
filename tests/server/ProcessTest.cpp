// The ebrin-server executable itself: its command line, its administration
// commands and an orderly stop on SIGTERM while requests are in flight.
#include "ChildProcess.h"
#include "RawConnection.h"
#include "ServerFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <thread>

namespace ebrin::server::testing {
namespace {

TEST(ServerProcessTest, HelpListsTheOptionsAndSubcommands) {
    std::string out;
    EXPECT_EQ(run({"--help"}, &out), 0);
    // The loop streams the option's name into the failure message, as every pass shares one
    // expectation.
    for (const char* text : {"--listen", "--db", "--static", "--project-id", "present", "lineup", "comment"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text;
    }
    EXPECT_NE(run({"--listen", "127.0.0.1:8080"}, &out), 0) << "the database is required";
    EXPECT_NE(out.find("--db"), std::string::npos);
}

// Each run is a process of its own, so the database file alone carries state from one command to
// the next. Steps that later ones build on use ASSERT, the others EXPECT.
TEST(ServerProcessTest, AdministrationNeedsNoSql) {
    TempDir dir;
    const std::string db = (dir.path() / "admin.db").string();
    std::string out;
    ASSERT_EQ(run({"--db", db, "present", "add", "--point", "40", "--note", "spring"}, &out), 0) << out;
    // The first present added to a fresh file gets number 2, not 1. The listing below prints
    // number, point and note separated by tabs.
    EXPECT_NE(out.find("present 2 added"), std::string::npos) << out;
    ASSERT_EQ(run({"--db", db, "present", "list"}, &out), 0);
    EXPECT_NE(out.find("2\t40\tspring"), std::string::npos) << out;
    ASSERT_EQ(run({"--db", db, "lineup", "add", "--icon", "a.webp", "--store", "https://s.example/a", "--star", "7",
                   "--soon"},
                  &out),
              0)
        << out;
    ASSERT_EQ(run({"--db", db, "lineup", "list"}, &out), 0);
    // The 7 is the value of --star and the last 1 is the --soon flag; the zeros stand in fields
    // that the command did not set.
    EXPECT_NE(out.find("a.webp\thttps://s.example/a\t0\t7\t0\t1"), std::string::npos) << out;
    EXPECT_NE(run({"--db", db, "lineup", "add", "--icon", "a.webp", "--store", "s", "--star", "11"}, &out), 0);

    {
        // The scope destroys this server, and its store with it, before the next command opens the
        // same file. start() is not called, since only the store is needed.
        Settings settings;
        settings.database = db;
        ApiServer server(settings);
        Store& store = server.store();
        StartRequest start;
        start.secret = "reader";
        store.start(start);
        const std::int64_t id = store.say("reader", {1, 2, "0", "to be removed"});
        store.report("reader", id, 1, 2);
    }
    ASSERT_EQ(run({"--db", db, "comment", "list", "--chapter", "1"}, &out), 0);
    EXPECT_NE(out.find("to be removed"), std::string::npos) << out;
    ASSERT_EQ(run({"--db", db, "report", "list"}, &out), 0);
    EXPECT_NE(out.find("1\t"), std::string::npos) << out;
    // The id is written out rather than taken from say: the first comment in a new database is
    // number 1.
    ASSERT_EQ(run({"--db", db, "comment", "delete", "1"}, &out), 0) << out;
    ASSERT_EQ(run({"--db", db, "comment", "list"}, &out), 0);
    // Earlier runs did print this text, so the check can hold only because each run replaces what
    // was in out.
    EXPECT_EQ(out.find("to be removed"), std::string::npos) << out;
    // Deleting the same comment again must fail with exit status 1 and name the id, not pass
    // silently as already done.
    EXPECT_EQ(run({"--db", db, "comment", "delete", "1"}, &out), 1);
    EXPECT_NE(out.find("no comment with id 1"), std::string::npos) << out;
}

TEST(ServerProcessTest, AStraySignalDoesNotTakeAwayTheOrderlyStop) {
    TempDir dir;
    Child server({"--db", (dir.path() / "live.db").string(), "--listen", "127.0.0.1:0", "--quiet"});
    // Signals are sent only after this line has appeared; an earlier one could reach the process
    // before it is ready to handle it.
    ASSERT_NE(server.waitFor("listening on http://").find("listening on"), std::string::npos) << server.errors();
    // The default action of SIGUSR1 ends a process. If it did so here, or used up the wait for the
    // stop signal, the exit status or the message checked below would be wrong.
    ASSERT_EQ(kill(server.pid(), SIGUSR1), 0);
    ASSERT_EQ(kill(server.pid(), SIGTERM), 0);
    EXPECT_EQ(server.wait(), 0) << server.errors();
    EXPECT_NE(server.errors().find("stopping on SIGTERM"), std::string::npos) << server.errors();
}

// Four posters keep sending comments while one raw connection holds a request with its headers
// sent and its body missing. After SIGTERM that request must still be answered, the process must
// exit with 0, and each comment that was answered must be found when the database is opened again.
TEST(ServerProcessTest, SigtermLetsRequestsInFlightFinishAndClosesTheDatabase) {
    // Writing to a connection that the server has closed raises SIGPIPE, which by default would
    // end the whole test process. Ignored, it becomes a failed call that the posters can see.
    std::signal(SIGPIPE, SIG_IGN);
    TempDir dir;
    const std::filesystem::path db = dir.path() / "live.db";
    // The two zeros lift the comment limits, without which the posters' rapid requests would be
    // refused and the status check in their loop would fail.
    Child server({"--db", db.string(), "--listen", "127.0.0.1:0", "--comment-interval", "0", "--comments-per-hour",
                  "0", "--keep-alive-timeout", "1"});
    const std::string out = server.waitFor("listening on http://127.0.0.1:");
    const auto at = out.find("http://");
    ASSERT_NE(at, std::string::npos) << out << server.errors();
    const std::string url = out.substr(at, out.find('\n', at) - at);
    const int port = std::stoi(url.substr(url.rfind(':') + 1));

    constexpr int kPosters = 4;
    // Registers the secrets poster-0 to poster-3 before anyone comments with them. The raw
    // connection below shares poster-0.
    for (int t = 0; t < kPosters; ++t) {
        httplib::Client client(url);
        ASSERT_TRUE(client.Post("/api/start.php",
                                encodeForm({{"kind", "android"}, {"language", "en"}, {"present_id", "1"},
                                            {"project_id", "36"}, {"secret", "poster-" + std::to_string(t)},
                                            {"version", "1"}}),
                                "application/x-www-form-urlencoded"));
    }

    // A connection whose second request is half sent when the signal comes.
    const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The body is built before the headers because Content-Length has to announce its size while
    // the body itself is held back.
    const std::string body = encodeForm({{"body", "half sent"}, {"chapter", "1"}, {"language", "0"},
                                         {"project_id", "36"}, {"scenario_id", "2"}, {"secret", "poster-0"}});
    const std::string head = "POST /api/say.php HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded"
                             "\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n";
    // "chapter=1" is 9 bytes, the '&' 1 and "project_id=36" 13, which gives the Content-Length of
    // 23.
    const std::string first = "POST /api/comment.php HTTP/1.1\r\nHost: x\r\nContent-Length: 23\r\n\r\n"
                              "chapter=1&project_id=36";
    ASSERT_EQ(send(socketFd, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
    // A complete answer to the first request proves that the server has accepted this connection
    // and is serving it. Otherwise it might still be queued when the signal comes, and would not
    // count as in flight.
    ASSERT_NE(recvAll(socketFd, "\"result\":true").find("200 OK"), std::string::npos);
    ASSERT_EQ(send(socketFd, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));

    // answered and accepted are shared by the posters and guarded by acceptedMutex. They are
    // declared before the threads, which hold references to them.
    int answered = 0;
    std::condition_variable answeredMore;
    std::mutex acceptedMutex;
    std::vector<std::string> accepted;
    std::vector<std::thread> posters;
    for (int t = 0; t < kPosters; ++t) {
        // t is captured by value because the loop goes on changing it while the thread runs.
        posters.emplace_back([&, t] {
            httplib::Client client(url);
            for (int i = 0;; ++i) {
                // Thread and counter make each text unique, such as "p2-0", so it can be looked up
                // in the database afterwards.
                const std::string text = "p" + std::to_string(t) + "-" + std::to_string(i);
                const auto result = client.Post("/api/say.php",
                                                encodeForm({{"body", text}, {"chapter", "1"}, {"language", "0"},
                                                            {"project_id", "36"}, {"scenario_id", "2"},
                                                            {"secret", "poster-" + std::to_string(t)}}),
                                                "application/x-www-form-urlencoded");
                if (!result) {
                    return;  // the server has gone
                }
                // Whatever was answered was answered in full.
                EXPECT_EQ(result->status, 200);
                EXPECT_EQ(json::parse(result->body).at("result"), true);
                // A text is recorded only after its answer has arrived. A post that got no answer
                // may or may not have been stored, so nothing is claimed about it.
                std::lock_guard<std::mutex> lock(acceptedMutex);
                accepted.push_back(text);
                ++answered;
                answeredMore.notify_all();
            }
        });
    }
    {
        // Posting is in full swing before the signal comes.
        std::unique_lock<std::mutex> lock(acceptedMutex);
        // If 20 answers do not come by the deadline the test goes on instead of hanging, and the
        // size check at the end reports it.
        answeredMore.wait_until(lock, Clock::now() + kDeadline, [&] { return answered >= 20; });
    }

    ASSERT_EQ(kill(server.pid(), SIGTERM), 0);
    // The rest of the body must not go out before the stop has begun, or the request could be
    // complete before the signal is handled and would prove nothing.
    server.waitFor("stopping on SIGTERM", true);
    ASSERT_EQ(send(socketFd, body.data(), body.size(), MSG_NOSIGNAL), static_cast<ssize_t>(body.size()));
    const std::string reply = recvAll(socketFd, "}");
    close(socketFd);
    EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\"result\":true"), std::string::npos) << reply;

    // Each poster returns once a request gets no answer. Joining them all is what allows accepted
    // to be read below without the lock.
    for (std::thread& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(server.wait(), 0) << server.errors();
    EXPECT_NE(server.errors().find("stopped"), std::string::npos);

    // The file is opened again only after the process has exited, so what is read here is what the
    // stopped server left behind.
    Settings settings;
    settings.database = db;
    // With 0 the listing is not cut short; a limit could hide stored comments and make them look
    // lost.
    settings.limits.commentListLimit = 0;
    ApiServer reopened(settings);
    std::set<std::string> stored;
    for (const Comment& comment : reopened.store().chapterComments(1)) {
        stored.insert(comment.body);
    }
    EXPECT_EQ(stored.count("half sent"), 1u);
    for (const std::string& text : accepted) {
        EXPECT_EQ(stored.count(text), 1u) << text;
    }
    EXPECT_GE(accepted.size(), 20u);
}

}  // namespace
}  // namespace ebrin::server::testing
