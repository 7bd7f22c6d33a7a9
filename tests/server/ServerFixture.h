// A real server on an ephemeral loopback port over a temporary database,
// and a real HTTP client talking to it. ServerFixture uses SQLite;
// StoreFixture runs each test once on SQLite and once on PostgreSQL.
#pragma once

#include "server/ApiServer.h"
#include "server/Store.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace ebrin::server::testing {

using nlohmann::json;
using Fields = std::map<std::string, std::string>;

// Owns a directory that exists as long as the object does. Two random numbers in the name keep
// test processes running at the same time apart.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("ebrin-server-test-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the process.
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// One answer, copied out of the client's result. A status of 0 means that no answer came.
struct Reply {
    int status = 0;
    std::string body;
    json value;  // the parsed body when it is JSON
    httplib::Headers headers;

    std::string header(const std::string& key) const {
        const auto it = headers.find(key);
        // An absent header and an empty one both give an empty string.
        return it == headers.end() ? std::string() : it->second;
    }
    // value() throws on anything but an object, so is_object() has to be asked first. A body that
    // is not JSON, or has no "result", counts as not ok.
    bool ok() const { return status == 200 && value.is_object() && value.value("result", false) == true; }
    // Throws when there is no "data". The reference points into this Reply, so on a temporary it
    // must be used or copied within the same expression.
    const json& data() const { return value.at("data"); }
};

// Percent-encoded as the reader's form encoder does: every byte outside
// the unreserved set.
inline std::string encodeForm(const Fields& fields) {
    static const char* digits = "0123456789ABCDEF";
    std::string body;
    // The map is sorted, so fields are sent in alphabetical order of their keys. Keys are written
    // as they are; only values are encoded.
    for (const auto& [key, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += key;
        body += '=';
        // The type must be unsigned: a negative char is not allowed in isalnum and would give an
        // index outside digits.
        for (unsigned char c : value) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                body += static_cast<char>(c);
            } else {
                body += '%';
                // The high half of the byte comes first: 0xE3 gives digits[14] and digits[3], so
                // "%E3". A space becomes "%20", not '+'.
                body += digits[c >> 4];
                body += digits[c & 15];
            }
        }
    }
    return body;
}

// Holds at most one running server, with a client bound to it. Databases, clock and log belong to
// the fixture and not to the server, so they carry over when a test stops one server and starts
// the next.
class ServerFixture : public ::testing::Test {
protected:
    // Settings of every server the test starts; tests change them before start().
    Settings settings;
    // Written from the server's threads under logMutex_; while a server runs, read it through
    // logSnapshot().
    std::vector<std::string> logLines;

    explicit ServerFixture(Engine engine = Engine::Sqlite) : engine_(engine) {
        settings.database = newDatabase("server");
        // A limit of 0 is switched off, so tests can send requests in quick succession. A test
        // about a limit sets its own value before it starts the server.
        settings.limits.commentIntervalMs = 0;
        settings.limits.commentsPerHour = 0;
        settings.limits.reportIntervalMs = 0;
        settings.limits.reportsPerHour = 0;
        settings.limits.registrationsPerHourPerClient = 0;
        settings.limits.commentsPerHourPerClient = 0;
        // Server time stands still until advanceClock() moves it. This callback and the log one
        // capture the fixture, so no server may outlive it.
        settings.clock = [this] { return now_.load(); };
        settings.log = [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            logLines.push_back(line);
        };
    }

    // Stopping here, before any member is destroyed, keeps the callbacks from reaching a clock,
    // mutex or log that is already gone.
    ~ServerFixture() override { stopServer(); }

    Engine engine() const { return engine_; }

    // Another empty database of the test's engine, dropped when the test ends.
    std::string newDatabase(const std::string& name) {
        // Earlier databases are kept until the test ends, so a test can point settings.database at
        // a new one and back again.
        databases_.push_back(std::make_unique<TestDatabase>(engine_, dir_.path(), name));
        return databases_.back()->location();
    }

    void startServer() {
        // If the constructor throws, server_ is left unassigned. After stopServer() it is then
        // still null, and a test that expected the refusal can correct the settings and start
        // again.
        server_ = std::make_unique<ApiServer>(settings);
        baseUrl_ = server_->start();
        // The address comes from start() because the port is chosen there; each start therefore
        // needs a new client.
        client_ = std::make_unique<httplib::Client>(baseUrl_);
        client_->set_read_timeout(30);
    }

    void stopServer() {
        // The client goes first, so that no connection of its own is open while the server stops.
        // A second call finds both pointers null and does nothing.
        client_.reset();
        if (server_) {
            server_->stop();
            server_.reset();
        }
    }

    // Only what was stored, or kept in a file, reaches the new server, which is how tests tell
    // lasting state from memory.
    void restartServer() {
        stopServer();
        startServer();
    }

    // This and the next two accessors are valid only between startServer() and stopServer();
    // references taken from them do not survive a restart.
    ApiServer& server() { return *server_; }
    httplib::Client& client() { return *client_; }
    Store& store() { return server_->store(); }
    const std::string& baseUrl() const { return baseUrl_; }
    const std::filesystem::path& dir() const { return dir_.path(); }
    void advanceClock(std::int64_t ms) { now_ += ms; }

    std::vector<std::string> logSnapshot() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return logLines;
    }

    static Reply toReply(const httplib::Result& result) {
        Reply reply;
        // Without an answer the failure is recorded and the test goes on with an empty Reply,
        // whose ok() is false.
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return reply;
        }
        reply.status = result->status;
        reply.body = result->body;
        reply.headers = result->headers;
        // The last argument turns exceptions off: a body that is not JSON, such as a web page,
        // gives a discarded value instead of ending the test.
        reply.value = json::parse(result->body, nullptr, false);
        return reply;
    }

    // For bodies or content types that encodeForm() would not produce; post() goes through here as
    // well.
    Reply postRaw(const std::string& path, const std::string& body,
                  const std::string& type = "application/x-www-form-urlencoded") {
        return toReply(client_->Post(path.c_str(), body, type.c_str()));
    }

    Reply post(const std::string& path, const Fields& fields) { return postRaw(path, encodeForm(fields)); }

    Reply get(const std::string& target) { return toReply(client_->Get(target.c_str())); }

    // The reader's requests, with the fields it sends.
    Reply start(const std::string& secret, const std::string& presentId = "1", const std::string& version = "1") {
        return post("/api/start.php", {{"kind", "android"},
                                       {"language", "en"},
                                       {"present_id", presentId},
                                       {"project_id", "36"},
                                       {"secret", secret},
                                       {"version", version}});
    }
    Reply name(const std::string& secret, const std::string& name) {
        return post("/api/name.php", {{"name", name}, {"secret", secret}});
    }
    Reply say(const std::string& secret, const std::string& body, int chapter = 1, int scenarioId = 2,
              const std::string& language = "0") {
        return post("/api/say.php", {{"body", body},
                                     {"chapter", std::to_string(chapter)},
                                     {"language", language},
                                     {"project_id", "36"},
                                     {"scenario_id", std::to_string(scenarioId)},
                                     {"secret", secret}});
    }
    Reply comments(int chapter) {
        return post("/api/comment.php", {{"chapter", std::to_string(chapter)}, {"project_id", "36"}});
    }
    Reply abuse(const std::string& secret, const std::string& commentId, int chapter = 1, int scenarioId = 2) {
        return post("/api/abuse.php", {{"chapter", std::to_string(chapter)},
                                       {"comment_id", commentId},
                                       {"project_id", "36"},
                                       {"scenario_id", std::to_string(scenarioId)},
                                       {"secret", secret}});
    }

    // A reader that has started once.
    std::string reader(const std::string& secret) {
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. The secret is handed back so that the call can stand where a secret is needed.
        EXPECT_TRUE(start(secret).ok());
        return secret;
    }

private:
    // Declared before the databases and the server, so it is destroyed after them and the
    // directory outlasts what uses it.
    TempDir dir_;
    Engine engine_;
    // Dropped after the server has stopped (declared before it).
    std::vector<std::unique_ptr<TestDatabase>> databases_;
    // Milliseconds, from a fixed starting point so that each run sees the same times. Atomic
    // because the server's threads read it while the test advances it.
    std::atomic<std::int64_t> now_{1'700'000'000'000};
    std::mutex logMutex_;
    std::unique_ptr<ApiServer> server_;
    std::string baseUrl_;
    std::unique_ptr<httplib::Client> client_;
};

class StoreFixture : public ServerFixture, public ::testing::WithParamInterface<Engine> {
protected:
    // GetParam() is static and its value is set before the fixture is created, so it can be used
    // here although the WithParamInterface base is not constructed yet.
    StoreFixture() : ServerFixture(GetParam()) {}
};

// Runs the TEST_P tests of a StoreFixture suite on both stores.
#define EBRIN_ON_BOTH_STORES(suite) \
    INSTANTIATE_TEST_SUITE_P(Stores, suite, ::testing::ValuesIn(bothEngines()), EngineName())

}  // namespace ebrin::server::testing
