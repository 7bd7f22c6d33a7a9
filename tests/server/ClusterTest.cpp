// Several ebrin-server processes on one PostgreSQL database behave as one
// server: nothing accepted is lost or stored twice, a reader's limit holds
// across them, and one may stop in the middle of a load while the other
// carries on. And a SQLite database moves to PostgreSQL whole.
#include "ChildProcess.h"
#include "ServerFixture.h"

#include <atomic>
#include <map>
#include <set>
#include <thread>

namespace ebrin::server::testing {
namespace {

// Starts real server processes on a shared PostgreSQL database, drives them over HTTP from many
// threads, and then reads the rows back through an ApiServer inside the test. The clients note
// which bodies were answered with 200, and that record is compared with what stored() finds once
// the processes have been stopped. The last test uses no listening server: it fills a SQLite file
// through the store, runs the copy-to command and compares both sides.
class ServerClusterTest : public ::testing::Test {
protected:
    // Declared before the database, which is built from its path; members are built in this order
    // and destroyed in reverse, so the directory outlives the database object.
    TempDir dir;
    TestDatabase database{Engine::Postgres, dir.path(), "cluster"};

    // Port 0 lets the system choose a free port, so several servers can run side by side;
    // listeningUrl reads the real one from the output. A limit of 0 means no limit here, which
    // matters because all clients share one address. The hourly limit per reader is not set, so
    // each test passes its own.
    std::unique_ptr<Child> serve(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--db", database.location(), "--listen", "127.0.0.1:0", "--quiet",
                                      "--comment-interval", "0", "--comments-per-hour-per-client", "0",
                                      "--registrations-per-hour-per-client", "0", "--comment-list-limit", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<Child>(args);
    }

    // A secret has to go through /api/start.php once before /api/say.php takes comments from it.
    static Fields startForm(const std::string& secret) {
        return {{"kind", "android"}, {"language", "en"}, {"present_id", "1"},
                {"project_id", "36"}, {"secret", secret},  {"version", "1"}};
    }
    // The chapter must stay 1, the one that stored() reads back.
    static Fields sayForm(const std::string& secret, const std::string& body) {
        return {{"body", body},           {"chapter", "1"},     {"language", "0"},
                {"project_id", "36"},     {"scenario_id", "2"}, {"secret", secret}};
    }
    // The result is empty when no answer arrived, so callers test it before they look at the
    // status.
    static httplib::Result post(httplib::Client& client, const std::string& path, const Fields& fields) {
        return client.Post(path.c_str(), encodeForm(fields), "application/x-www-form-urlencoded");
    }

    // Every stored comment body of chapter 1 with how often it is stored.
    std::map<std::string, int> stored() {
        // Reads the database directly instead of asking a server, so it also works after the
        // processes have ended. The list limit is lifted because a full run stores 1600 comments
        // in the one chapter.
        Settings settings;
        settings.database = database.location();
        settings.limits.commentListLimit = 0;
        ApiServer reader(settings);
        std::map<std::string, int> out;
        for (const Comment& comment : reader.store().chapterComments(1)) {
            // Counting instead of collecting into a set is what makes a body stored twice visible.
            ++out[comment.body];
        }
        return out;
    }
};

TEST_F(ServerClusterTest, TwoServersOnOneDatabaseStoreEveryPostOnceAndShareTheReadersLimit) {
    constexpr int kClients = 16;
    // Also the hourly limit given to both servers, so each reader uses up its allowance exactly.
    constexpr int kPosts = 100;
    // Both servers start together on the empty database: its tables are made once.
    auto first = serve({"--comments-per-hour", std::to_string(kPosts)});
    auto second = serve({"--comments-per-hour", std::to_string(kPosts)});
    // Both processes are already running before the first wait, so their start-up work on the
    // empty database can overlap.
    const std::string urls[2] = {listeningUrl(*first), listeningUrl(*second)};
    ASSERT_FALSE(urls[0].empty()) << first->errors();
    ASSERT_FALSE(urls[1].empty()) << second->errors();

    std::mutex mutex;
    std::set<std::string> accepted;
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            const std::string secret = "cluster-reader-" + std::to_string(t);
            httplib::Client one(urls[0]), other(urls[1]);
            httplib::Client* servers[2] = {&one, &other};
            // The reader starts on one server only. Its second comment goes to the other one,
            // which can know the secret only through the shared database.
            const auto started = post(*servers[t % 2], "/api/start.php", startForm(secret));
            // A failed ASSERT leaves just this lambda, not the test. The other clients go on, and
            // the missing bodies show up in the count after the join.
            ASSERT_TRUE(started && started->status == 200);
            for (int i = 0; i < kPosts; ++i) {
                const std::string body = "c" + std::to_string(t) + "-" + std::to_string(i);
                // Alternating by t + i sends 50 of a reader's 100 comments to each server, and
                // makes half of the readers begin on each.
                const auto result = post(*servers[(t + i) % 2], "/api/say.php", sayForm(secret, body));
                ASSERT_TRUE(result) << body;
                ASSERT_EQ(result->status, 200) << body << ": " << result->body;
                std::lock_guard<std::mutex> lock(mutex);
                accepted.insert(body);
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(accepted.size(), static_cast<std::size_t>(kClients * kPosts));

    // Each server saw half of a reader's posts; the limit counts them all.
    for (const std::string& url : urls) {
        httplib::Client client(url);
        // A server that counted only its own 50 comments would accept this one.
        const auto refused = post(client, "/api/say.php", sayForm("cluster-reader-0", "one too many"));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 429) << url;
        EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
    }
    kill(first->pid(), SIGTERM);
    kill(second->pid(), SIGTERM);
    // wait() gives 128 plus the signal number for a process that a signal killed, which is 143 for
    // SIGTERM. A 0 therefore means that the server handled the signal and ended by itself.
    EXPECT_EQ(first->wait(), 0) << first->errors();
    EXPECT_EQ(second->wait(), 0) << second->errors();

    const auto bodies = stored();
    // Equal sizes together with the loop below make the two sets identical, so neither "one too
    // many" nor any other refused body was stored.
    EXPECT_EQ(bodies.size(), accepted.size());
    for (const std::string& body : accepted) {
        const auto it = bodies.find(body);
        EXPECT_TRUE(it != bodies.end() && it->second == 1) << body;
    }
}

TEST_F(ServerClusterTest, AServerStoppedInTheMiddleOfALoadLosesNothingItAccepted) {
    auto stopping = serve({"--comments-per-hour", "0", "--stop-grace", "2"});
    auto staying = serve({"--comments-per-hour", "0"});
    const std::string stoppingUrl = listeningUrl(*stopping);
    const std::string stayingUrl = listeningUrl(*staying);
    ASSERT_FALSE(stoppingUrl.empty()) << stopping->errors();
    ASSERT_FALSE(stayingUrl.empty()) << staying->errors();

    constexpr int kClients = 8;
    std::mutex mutex;
    std::set<std::string> accepted;
    // Holds each body before it is sent. A comment may be stored although its answer was lost, so
    // the stored rows can exceed the accepted ones but must stay within this set.
    std::set<std::string> attempted;
    std::atomic<int> acceptedBeforeStop{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> acceptedAfterStop{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t) {
        clients.emplace_back([&, t] {
            const std::string secret = "load-reader-" + std::to_string(t);
            httplib::Client a(stoppingUrl), b(stayingUrl);
            ASSERT_TRUE(post(b, "/api/start.php", startForm(secret)));
            // Belongs to one client: after its first refusal, all its remaining comments go to the
            // server that stays.
            bool stoppingGone = false;
            for (int i = 0; i < 150; ++i) {
                const std::string body = "l" + std::to_string(t) + "-" + std::to_string(i);
                const bool toStopping = !stoppingGone && i % 2 == 0;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    attempted.insert(body);
                }
                // Read before sending, so a true value means that the post began after the signal.
                // A post under way when the signal goes out counts as before it.
                const bool afterStop = stopped;
                const auto result = post(toStopping ? a : b, "/api/say.php", sayForm(secret, body));
                if (!result) {
                    // Refused by a server on its way out: the body is not posted again.
                    EXPECT_TRUE(toStopping) << "the server that stays refused " << body;
                    stoppingGone = true;
                    continue;
                }
                // Only the stopping server may answer 503; the same answer from the other one
                // falls through to the assertion and fails.
                if (result->status == 503 && toStopping) {
                    stoppingGone = true;
                    continue;
                }
                ASSERT_EQ(result->status, 200) << body << ": " << result->body;
                std::lock_guard<std::mutex> lock(mutex);
                accepted.insert(body);
                ++(afterStop ? acceptedAfterStop : acceptedBeforeStop);
            }
        });
    }
    // Waits for 200 of the 1200 planned comments, so the signal arrives while the clients still
    // have plenty left to send.
    while (acceptedBeforeStop < 200) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(kill(stopping->pid(), SIGTERM), 0);
    // Set after the signal has been sent, so no client can count a post as later than a signal
    // that is still to come.
    stopped = true;
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(stopping->wait(), 0) << stopping->errors();
    EXPECT_GT(acceptedAfterStop.load(), 0) << "the other server carried on";
    kill(staying->pid(), SIGTERM);
    EXPECT_EQ(staying->wait(), 0) << staying->errors();

    const auto bodies = stored();
    for (const std::string& body : accepted) {
        const auto it = bodies.find(body);
        EXPECT_TRUE(it != bodies.end() && it->second == 1) << "accepted but not stored once: " << body;
    }
    // The reverse check: each stored row comes from some client, and none is doubled, including
    // those whose answer never arrived.
    for (const auto& [body, count] : bodies) {
        EXPECT_EQ(attempted.count(body), 1u) << body;
        EXPECT_EQ(count, 1) << body;
    }
}

TEST_F(ServerClusterTest, ASqliteDatabaseMovesToPostgresWithEverything) {
    const std::string file = (dir.path() / "small.db").string();
    std::int64_t hiddenId = 0;
    std::vector<Comment> comments;
    std::vector<Report> reports;
    std::vector<Present> presents;
    {
        // This block ends the source server's life before copy-to opens the same file in another
        // process. The lists declared above it carry the expected rows out.
        Settings settings;
        settings.database = file;
        settings.limits.commentIntervalMs = 0;
        settings.limits.reportIntervalMs = 0;
        // Two reports hide a comment, so those by ann and cy hide the one by bo, and the copy has
        // a hidden row to carry over.
        settings.limits.reportsToHide = 2;
        ApiServer server(settings);
        Store& store = server.store();
        store.addPresent(10, "first");
        store.addPresent(20, "second");
        for (const char* secret : {"ann", "bo", "cy"}) {
            StartRequest start;
            start.secret = secret;
            start.client = "203.0.113.1";
            store.start(start);
        }
        store.setName("ann", "Ann");
        store.say("ann", {1, 2, "0", "kept"}, "203.0.113.1");
        hiddenId = store.say("bo", {1, 3, "2", "hidden"});
        store.report("ann", hiddenId, 1, 3);
        store.report("cy", hiddenId, 1, 3);
        store.addLineup({0, "Other", "icons/o.webp", "https://store.example/o", 1, 8, 3, false});
        store.addCredit({0, "en", "Story", "Ann"});
        store.contact("en", "a@b.example", "hello");
        comments = store.comments({});
        reports = store.reports(std::nullopt);
        presents = store.presents();
    }

    std::string out;
    ASSERT_EQ(run({"--db", file, "copy-to", database.location()}, &out), 0) << out;
    EXPECT_NE(out.find("comments\t2"), std::string::npos) << out;
    EXPECT_NE(out.find("readers\t3"), std::string::npos) << out;

    Settings settings;
    settings.database = database.location();
    settings.limits.commentIntervalMs = 0;
    ApiServer moved(settings);
    Store& store = moved.store();
    // Rows are compared by position, so both lists must come in the same order. The size check
    // comes first because the loop indexes both; when it fails, it leaves only this lambda.
    const auto compare = [](const std::vector<Comment>& a, const std::vector<Comment>& b) {
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].id, b[i].id);
            EXPECT_EQ(a[i].body, b[i].body);
            EXPECT_EQ(a[i].scenarioId, b[i].scenarioId);
            EXPECT_EQ(a[i].language, b[i].language);
            EXPECT_EQ(a[i].reports, b[i].reports);
            EXPECT_EQ(a[i].hidden, b[i].hidden);
            EXPECT_EQ(a[i].createdMs, b[i].createdMs);
        }
    };
    compare(store.comments({}), comments);
    ASSERT_EQ(store.reports(std::nullopt).size(), reports.size());
    for (std::size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(store.reports(std::nullopt)[i].reporter, reports[i].reporter);
        EXPECT_EQ(store.reports(std::nullopt)[i].commentId, reports[i].commentId);
    }
    ASSERT_EQ(store.presents().size(), presents.size());
    EXPECT_EQ(store.presents().back().id, presents.back().id);
    EXPECT_EQ(store.lineupEntries().size(), 1u);
    EXPECT_EQ(store.allCredits().size(), 1u);
    EXPECT_EQ(store.contactMessages(10).size(), 1u);

    // Readers are known by the same hash key: names stay, presents are not paid twice.
    StartRequest again;
    again.secret = "ann";
    const StartAnswer ann = store.start(again);
    // The flag first is true for the moved reader and false for a secret that the database has not
    // seen, as the newcomer below shows.
    EXPECT_TRUE(ann.first);
    EXPECT_EQ(ann.name, "Ann");
    EXPECT_TRUE(ann.presents.empty());
    again.secret = "newcomer";
    EXPECT_FALSE(store.start(again).first);
    // New rows take ids after the moved ones.
    EXPECT_GT(store.say("ann", {1, 4, "0", "after the move"}), hiddenId);
    EXPECT_GT(store.addPresent(5, ""), presents.back().id);

    // The target now holds data, so a second copy must end with a failure status and say why.
    EXPECT_NE(run({"--db", file, "copy-to", database.location()}, &out), 0);
    EXPECT_NE(out.find("is not empty"), std::string::npos) << out;
}

}  // namespace
}  // namespace ebrin::server::testing
