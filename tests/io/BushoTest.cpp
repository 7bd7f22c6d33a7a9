/*
 * Runs the HTTP layer against a loopback server: JSON, form and binary requests through Busho, and
 * repeated downloads through Miyako. The server answers on its own threads, while callbacks run on
 * the test's thread as frames are stepped, so a test sends, steps until its callback has run, and
 * then checks. Status 0 is success, 1 a failed transfer or HTTP status, 2 a body that is not JSON,
 * and 3 JSON whose result is not the boolean true. Data the handlers write is atomic or guarded by
 * a mutex.
 */
#include "io/Busho.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/testing/EngineTest.h"
#include "support/LoopbackServer.h"

namespace ebrin {
namespace {

struct JsonOutcome {
  // Stays -1 until a callback has run, since 0 already means success.
  int status = -1;
  std::optional<Json> answer;
  std::string error;
  std::string url;
};

// A loopback API server on an ephemeral port, started for each test.
class BushoTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    answer("/ok", 200, R"({"result": true, "data": []})");
    answer("/result-one", 200, R"({"result": 1})");
    answer("/result-text", 200, R"({"result": "true"})");
    answer("/result-false", 200, R"({"result": false, "data": 1})");
    answer("/no-result", 200, R"({"data": {}})");
    answer("/array", 200, R"([{"result": true}])");
    answer("/html", 200, "<html>\n<body>maintenance</body>\n</html>");
    // The body would pass as a success, so this route shows that the HTTP status is judged first.
    answer("/missing", 404, R"({"result": true, "data": []})");
    answer("/broken", 500, "oops");
    server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on a server thread, while the test reads these fields on its own.
      std::lock_guard<std::mutex> lock(mutex_);
      formBody_ = req.body;
      formType_ = req.get_header_value("Content-Type");
      res.set_content(R"({"result": true})", "application/json");
    });
    server_.Get("/bytes", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_["/bytes"];
      // The length is given because the bytes contain a NUL, at which a string built from the bare
      // literal would end.
      res.set_content(std::string("\x89PNG\0\x01", 6), "image/png");
    });
    // The port is fixed before the thread starts, so url() works as soon as SetUp is done.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void TearDown() override {
    // The client goes first; then the server is stopped while the fixture its handlers capture
    // still exists.
    engine::HttpClient::destroyInstance();
    testing::stopLoopbackServer(server_, thread_);
    EngineTest::TearDown();
  }

  void answer(const std::string& path, int status, const std::string& body) {
    // Path, status and body are captured by value, because the handler runs long after the
    // arguments are gone.
    server_.Get(path, [this, path, status, body](const httplib::Request&, httplib::Response& res) {
      ++hits_[path];
      res.status = status;
      res.set_content(body, "application/json");
    });
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Sends a JSON GET and steps frames until its callback has run.
  JsonOutcome get(const std::string& target) {
    JsonOutcome outcome;
    bool done = false;
    Busho::getInstance()->shutsuzin(target, Busho::Method::Get,
                                    [&](Onsho<Json> result, Ashigaru<Json>* request) {
                                      outcome.status = result.status();
                                      if (result.succeeded()) {
                                        outcome.answer = result.value();
                                      } else {
                                        outcome.error = result.error();
                                      }
                                      outcome.url = request->getUrl();
                                      done = true;
                                    });
    // Callbacks are delivered by frames, so waiting without stepping them would not end.
    EXPECT_TRUE(stepUntil([&] { return done; }));
    return outcome;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::map<std::string, std::atomic<int>> hits_;
  std::mutex mutex_;
  std::string formBody_;  // what /form received
  std::string formType_;
};

TEST_F(BushoTest, SuccessfulAnswerGivesTheWholeRoot) {
  const JsonOutcome outcome = get(url("/ok"));
  EXPECT_EQ(outcome.status, 0);
  ASSERT_TRUE(outcome.answer);
  EXPECT_EQ(*outcome.answer, Json::parse(R"({"result": true, "data": []})"));
  EXPECT_EQ(outcome.url, url("/ok"));
  EXPECT_TRUE(logs().contains(R"({"result": true, "data": []})"));  // the body is logged
}

TEST_F(BushoTest, FaultClasses) {
  struct Case {
    const char* path;
    int status;
    std::string error;
  };
  // Only a JSON true counts: 1, "true", a missing result and an array around a valid object all
  // give 3. The syntax error quotes just the first line of the three-line body.
  const Case cases[] = {
      {"/result-one", 3, "API error."},
      {"/result-text", 3, "API error."},
      {"/result-false", 3, "API error."},
      {"/no-result", 3, "API error."},
      {"/array", 3, "API error."},
      {"/html", 2, "syntax error at line 1 near: <html>"},
      {"/missing", 1, "HTTP status 404"},
      {"/broken", 1, "HTTP status 500"},
  };
  for (const auto& c : cases) {
    const JsonOutcome outcome = get(url(c.path));
    EXPECT_EQ(outcome.status, c.status) << c.path;
    EXPECT_EQ(outcome.error, c.error) << c.path;
    EXPECT_FALSE(outcome.answer) << c.path;
  }
}

TEST_F(BushoTest, UnreachableServerIsATransferFailure) {
  // A port that was free a moment ago: nobody listens there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which makes the system pick a free one; getsockname then reads it back, and
  // closing the socket leaves nobody listening there.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const int port = ntohs(address.sin_port);
  ::close(fd);
  const JsonOutcome outcome = get("http://127.0.0.1:" + std::to_string(port) + "/ok");
  EXPECT_EQ(outcome.status, 1);
  // The wording comes from the transport, so the test only requires that there is some.
  EXPECT_FALSE(outcome.error.empty());
}

// Start-up sends a request whose target is the literal "12133": it must fail
// without a connection, later, on the main thread.
TEST_F(BushoTest, TargetsThatAreNotHttpUrlsFailWithoutAConnection) {
  for (const std::string target : {"12133", "file:///etc/passwd", "ftp://127.0.0.1/", ""}) {
    bool called = false;
    Busho::getInstance()->shutsuzin(target, Busho::Method::Get,
                                    [&](Onsho<Json> result, Ashigaru<Json>*) {
                                      EXPECT_EQ(result.status(), 1);
                                      called = true;
                                    });
    EXPECT_FALSE(called) << "callbacks never run inside shutsuzin";
    // Nothing is pending, so the target was turned down before reaching the HTTP client.
    EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
    EXPECT_TRUE(stepUntil([&] { return called; })) << target;
  }
}

TEST_F(BushoTest, FormIsSentInKeyOrderWithEncodedValues) {
  // Keys are sorted whatever order they are given in. A space becomes +, while the slash, & and =
  // are percent-encoded.
  EXPECT_EQ(Busho::formBody({{"secret", "k/1"}, {"name", "Mio Aoi"}, {"b", "&="}}),
            "b=%26%3D&name=Mio+Aoi&secret=k%2F1");
  EXPECT_EQ(Busho::formBody({}), "");

  // -1 marks "no answer yet", so the wait below ends on any real status, 0 included.
  int status = -1;
  Busho::getInstance()->shutsuzin(
      url("/form"), Busho::Method::Post,
      Busho::Form{{"secret", "s3cr3t-value"}, {"name", "\xE6\x9C\xAC"}, {"b", "1"}},
      [&](Onsho<Json> result, Ashigaru<Json>*) { status = result.status(); });
  ASSERT_TRUE(stepUntil([&] { return status >= 0; }));
  EXPECT_EQ(status, 0);
  std::lock_guard<std::mutex> lock(mutex_);
  // The hyphen is encoded too, as %2D, and the one character of name is sent as its three UTF-8
  // bytes.
  EXPECT_EQ(formBody_, "b=1&name=%E6%9C%AC&secret=s3cr3t%2Dvalue");
  EXPECT_EQ(formType_, "application/x-www-form-urlencoded");
  // Encoding leaves "s3cr3t" unchanged, so this search would find the value logged either raw or
  // as part of the encoded body.
  for (const std::string& line : logs().texts()) {
    EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << "form value logged: " << line;
  }
}

TEST_F(BushoTest, BinaryRequests) {
  std::optional<Onsho<std::vector<char>>> bytes;
  Busho::getInstance()->shutsuzin(url("/bytes"), Busho::Method::Get,
                                  [&](Onsho<std::vector<char>> result, Ashigaru<std::vector<char>>*) {
                                    bytes = std::move(result);
                                  });
  ASSERT_TRUE(stepUntil([&] { return bytes.has_value(); }));
  // The last two bytes show that the data is not cut at the NUL.
  EXPECT_EQ(bytes->value(), (std::vector<char>{'\x89', 'P', 'N', 'G', '\0', '\x01'}));

  // Emptied so that the second wait cannot end on the first answer.
  bytes.reset();
  Busho::getInstance()->shutsuzin(url("/missing"), Busho::Method::Get,
                                  [&](Onsho<std::vector<char>> result, Ashigaru<std::vector<char>>*) {
                                    bytes = std::move(result);
                                  });
  ASSERT_TRUE(stepUntil([&] { return bytes.has_value(); }));
  EXPECT_EQ(bytes->status(), 1);
  EXPECT_EQ(bytes->error(), "HTTP status 404");
}

TEST_F(BushoTest, RequestIsFreedOnceItsCallbackHasRun) {
  // Holding a reference keeps the request alive after its callback, so its count can still be
  // read.
  engine::RefPtr<Ashigaru<Json>> seen;
  Busho::getInstance()->shutsuzin(url("/ok"), Busho::Method::Get,
                                  [&](Onsho<Json>, Ashigaru<Json>* request) { seen = request; });
  ASSERT_TRUE(stepUntil([&] { return seen.get() != nullptr; }));
  // Gives the sender one more frame to let go of its own reference before the count is taken.
  stepFrames(1);
  EXPECT_EQ(seen->referenceCount(), 1u);  // only the test's own reference is left
}

TEST_F(BushoTest, EmptyCallbackThrowsWhenTheAnswerArrives) {
  Busho::getInstance()->shutsuzin(url("/ok"), Busho::Method::Get, Busho::JsonCallback());
  // Sending with an empty callback does not throw; the exception comes out of the frame that
  // delivers the answer. The condition is never true, so without a throw the wait would end only
  // at its time limit.
  EXPECT_THROW(stepUntil([] { return false; }, std::chrono::seconds(10)), std::bad_function_call);
}

TEST_F(BushoTest, DownloadsRetryAsOftenAsAsked) {
  struct Case {
    const char* path;
    int attempts;
    int requests;
    bool right;
  };
  // The second number is the attempts asked for, the third the requests the server must see.
  // Asking for 0 still sends one, and /bytes stops after its first success although 3 are allowed.
  const Case cases[] = {
      {"/broken", 3, 3, false},
      {"/broken", 1, 1, false},
      {"/broken", 0, 1, false},
      {"/bytes", 3, 1, true},
  };
  for (const auto& c : cases) {
    // Three cases share /broken, so the count has to start from zero each time.
    hits_[c.path] = 0;
    std::optional<Either<std::string, std::vector<char>>> result;
    Miyako::getInstance()->load(url(c.path), [&](Either<std::string, std::vector<char>> r) { result = r; },
                                c.attempts);
    ASSERT_TRUE(stepUntil([&] { return result.has_value(); })) << c.path;
    EXPECT_EQ(hits_[c.path].load(), c.requests) << c.path << " x" << c.attempts;
    EXPECT_EQ(result->isRight(), c.right) << c.path;
    if (!c.right) {
      EXPECT_EQ(result->error(), "HTTP status 500");
    }
  }
}

}  // namespace
}  // namespace ebrin
