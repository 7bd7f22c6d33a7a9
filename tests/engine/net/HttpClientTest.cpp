/*
 * Checks the HTTP client against a real server on the loopback interface. A transfer goes on
 * without frames, but its response handler runs in a later frame step, so tests step frames until
 * the handler has stored an Outcome. One route holds its answer until the test releases it, which
 * makes time-outs, waiting and quitting in mid-transfer repeatable. Ending has a fixed order:
 * release that route, destroy the client, then stop the server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/core/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/EngineTest.h"
#include "support/Gzip.h"
#include "support/LoopbackServer.h"

namespace engine {
namespace {

// Tells when it is destroyed, to see who still holds it.
class Witness : public Ref {
 public:
  // The flag must outlive the object, whose destructor writes through the pointer unchecked.
  static Witness* create(bool* destroyed) {
    auto* w = new Witness();
    w->destroyed_ = destroyed;
    w->autorelease();
    return w;
  }
  ~Witness() override { *destroyed_ = true; }

 private:
  bool* destroyed_ = nullptr;
};

// A loopback port that was free a moment ago: nobody listens there.
int closedPort() {
  // The address is left at port 0, which makes the system pick a free one, and getsockname reads
  // which it was. The result stays 0 if either call fails, so callers have to check it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

struct Outcome {
  bool succeeded = false;
  // Starts at -1 so that an unfilled outcome cannot pass for a failed transfer, which reports 0.
  long code = -1;
  std::string body;
  std::string error;
  // The thread the handler ran on, to be compared with the test's own.
  std::thread::id thread;
};

// A loopback server on an ephemeral port, with a route that never answers
// until the test lets it go.
class HttpClientTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"result": true})", "application/json");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      // The body is the same as that of /hello, so only the status can mark this answer as a
      // failure.
      res.status = 404;
      res.set_content(R"({"result": true})", "application/json");
    });
    server_.Get("/elsewhere", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("file:///etc/passwd");
    });
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Counted under the lock before the wait, so the test can tell that the request has reached
      // the server and is being held.
      ++silentArrivals_;
      arrived_.notify_all();
      // The predicate is checked before sleeping, so a request that arrives after the release is
      // answered at once instead of waiting for a signal already given.
      release_.wait(lock, [this] { return released_; });
      res.set_content("too late", "text/plain");
    });
    // A compressed answer of 64 MB, one of 4 MB, and a plain one just over the limit.
    const auto gzipped = [](std::size_t bytes) {
      // bytes is captured by value, since the handler runs long after this factory has returned.
      return [bytes](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Encoding", "gzip");
        res.set_content(ebrin::testing::gzippedZeros(bytes), "application/octet-stream");
      };
    };
    // Zeros compress to very little, so the size on the wire gives no hint: only counting decoded
    // bytes shows 67108864 against the limit of 8388608.
    server_.Get("/bomb", gzipped(64 << 20));
    server_.Get("/fits", gzipped(4 << 20));
    server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      // A single byte over the limit and not compressed, to test the exact boundary.
      res.set_content(std::string(HttpClient::kDefaultMaxAnswerBytes + 1, 'b'), "application/octet-stream");
    });
    server_.set_tcp_nodelay(true);
    // The system chooses the port, so url gives usable addresses only from here on.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    // Bound means listening: connections wait in the backlog until the loop accepts them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }

  void TearDown() override {
    // Has to come first: a handler still asleep in /silent would otherwise be waiting when the
    // server is stopped.
    releaseSilent();
    EngineTest::TearDown();  // destroys the client before the server goes
    ebrin::testing::stopLoopbackServer(server_, thread_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  HttpRequest* request(const std::string& target, HttpRequest::Type type, std::optional<Outcome>* out,
                       const std::string& body = "") {
    HttpRequest* r = HttpRequest::create();
    r->setUrl(target);
    r->setRequestType(type);
    // An empty body is not set at all, so a Get carries no data.
    if (!body.empty()) r->setRequestData(body.data(), body.size());
    // out must stay valid until the handler has run or the client is destroyed. The values are
    // copied because the response does not outlive the frame by much.
    r->setResponseCallback([out](HttpClient*, HttpResponse* response) {
      Outcome o;
      o.succeeded = response->isSucceeded();
      o.code = response->getResponseCode();
      o.body.assign(response->getResponseData().begin(), response->getResponseData().end());
      o.error = response->getErrorText();
      o.thread = std::this_thread::get_id();
      *out = o;
    });
    return r;
  }

  std::optional<Outcome> fetch(const std::string& target, HttpRequest::Type type = HttpRequest::Type::Get,
                               const std::string& body = "") {
    // Stays empty if no answer comes in time, so callers assert on the result before reading it.
    std::optional<Outcome> out;
    HttpClient::getInstance()->send(request(target, type, &out, body));
    EXPECT_TRUE(stepUntil([&] { return out.has_value(); }));
    return out;
  }

  bool waitForSilentArrival() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The ten seconds keep a lost request from hanging the test, and the predicate covers an
    // arrival before the wait began.
    return arrived_.wait_for(lock, std::chrono::seconds(10), [&] { return silentArrivals_ > 0; });
  }

  void releaseSilent() {
    {
      // Changed under the mutex, so a handler between its check and its sleep cannot miss the
      // notification.
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    release_.notify_all();
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  // Guards silentArrivals_ and released_, which the server's threads and the test both use.
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable release_;
  int silentArrivals_ = 0;
  // Never set back within a test: after the first release /silent answers without waiting.
  bool released_ = false;
};

TEST_F(HttpClientTest, GetAndPostAnswerOnTheMainThread) {
  const auto get = fetch(url("/hello"));
  ASSERT_TRUE(get);
  EXPECT_TRUE(get->succeeded);
  EXPECT_EQ(get->code, 200);
  EXPECT_EQ(get->body, R"({"result": true})");
  EXPECT_EQ(get->error, "");
  EXPECT_EQ(get->thread, std::this_thread::get_id());

  const std::string form = "a=1&name=%E3%81%82&secret=xyz";
  const auto post = fetch(url("/echo"), HttpRequest::Type::Post, form);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->code, 200);
  // The route returns the content type, a bar and the body. The client thus names the form type
  // unasked and leaves the percent escapes as they are.
  EXPECT_EQ(post->body, "application/x-www-form-urlencoded|" + form);
}

TEST_F(HttpClientTest, TheHandlerRunsInTheFrameLoopNeverInsideSend) {
  std::optional<Outcome> out;
  HttpClient::getInstance()->send(request(url("/hello"), HttpRequest::Type::Get, &out));
  EXPECT_FALSE(out);
  // A request counts as pending from send until its handler has run, not just until its answer has
  // arrived.
  EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 1u);
  ASSERT_TRUE(stepUntil([&] { return out.has_value(); }));
  EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);
}

TEST_F(HttpClientTest, WaitingForTransfersLetsNoFrameRunAndLeavesTheHandlersToTheNextOne) {
  std::optional<Outcome> quick;
  std::optional<Outcome> held;
  HttpClient* client = HttpClient::getInstance();
  client->send(request(url("/hello"), HttpRequest::Type::Get, &quick));
  client->send(request(url("/silent"), HttpRequest::Type::Get, &held));
  ASSERT_TRUE(waitForSilentArrival());
  // /hello may be finished by now, but the wait succeeds only when no transfer is left, so it
  // gives up after 0.05 s.
  EXPECT_FALSE(client->waitForTransfers(0.05)) << "one answer is still held back";

  releaseSilent();
  const uint64_t frames = Director::getInstance()->getTotalFrames();
  // Both transfers end during this wait, yet no frame runs and no handler is called, so both still
  // count as pending. The one frame below delivers both.
  ASSERT_TRUE(client->waitForTransfers(10));
  EXPECT_EQ(Director::getInstance()->getTotalFrames(), frames);
  EXPECT_FALSE(quick);
  EXPECT_FALSE(held);
  EXPECT_EQ(client->getPendingCount(), 2u);

  stepFrames(1);
  ASSERT_TRUE(quick && held);
  EXPECT_EQ(held->body, "too late");
  EXPECT_TRUE(client->waitForTransfers(0)) << "nothing left in flight";
}

TEST_F(HttpClientTest, FailuresAreReportedAsFailures) {
  const int closed = closedPort();
  ASSERT_GT(closed, 0);
  // A code of 0 stands for a request that ended without a usable HTTP answer. errorPart is only a
  // piece of the message: onnect drops its first letter to match either case.
  struct Case {
    std::string target;
    long code;
    std::string errorPart;
    std::string body;
  };
  const Case cases[] = {
      {url("/missing"), 404, "HTTP status 404", R"({"result": true})"},
      {"http://127.0.0.1:" + std::to_string(closed) + "/x", 0, "onnect", ""},
      {url("/elsewhere"), 0, "file", ""},  // a redirect never leaves http and https
      {"ftp://127.0.0.1:" + std::to_string(port_) + "/x", 0, "ftp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const auto out = fetch(c.target);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->succeeded);
    EXPECT_EQ(out->code, c.code);
    EXPECT_NE(out->error.find(c.errorPart), std::string::npos) << out->error;
    EXPECT_EQ(out->body, c.body);
  }
}

TEST_F(HttpClientTest, AnAnswerLargerThanTheLimitOnceDecodedFailsTheRequest) {
  for (const char* path : {"/bomb", "/big"}) {
    SCOPED_TRACE(path);
    const auto out = fetch(url(path));
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->succeeded);
    // The server did answer, but an oversized answer counts as none: code 0, and no partial body
    // is handed over.
    EXPECT_EQ(out->code, 0);
    EXPECT_TRUE(out->body.empty());
    EXPECT_EQ(out->error, "the answer is larger than 8388608 bytes, the most a request takes");
  }
  const auto fits = fetch(url("/fits"));
  ASSERT_TRUE(fits);
  EXPECT_TRUE(fits->succeeded) << fits->error;
  EXPECT_EQ(fits->body, std::string(4 << 20, '\0'));

  // A smaller limit for the requests that follow.
  HttpClient::getInstance()->setMaxAnswerBytes(1 << 20);
  // 1 << 20 is 1048576 bytes, so the 4 MB answer that was accepted above now fails.
  EXPECT_EQ(fetch(url("/fits"))->error, "the answer is larger than 1048576 bytes, the most a request takes");
  // Zero brings back the default; it does not lift the limit.
  HttpClient::getInstance()->setMaxAnswerBytes(0);
  EXPECT_EQ(HttpClient::getInstance()->getMaxAnswerBytes(), HttpClient::kDefaultMaxAnswerBytes);
}

TEST_F(HttpClientTest, ASilentServerRunsIntoTheTotalTimeOut) {
  // The server accepts the connection, so the connect time-out cannot end this request; only the
  // limit on the whole transfer can.
  HttpClient::getInstance()->setTotalTimeout(0.3);
  const auto out = fetch(url("/silent"));
  ASSERT_TRUE(out);
  EXPECT_FALSE(out->succeeded);
  EXPECT_EQ(out->code, 0);
  EXPECT_NE(out->error.find("timed out"), std::string::npos) << out->error;

  // Zero brings back the default here too.
  HttpClient::getInstance()->setTotalTimeout(0);
  EXPECT_EQ(HttpClient::getInstance()->getTotalTimeout(), HttpClient::kDefaultTotalTimeout);
  EXPECT_EQ(HttpClient::getInstance()->getConnectTimeout(), HttpClient::kDefaultConnectTimeout);
}

TEST_F(HttpClientTest, QuitWhileInFlightRunsNoHandlerAndFreesTheRequests) {
  bool targetGone = false;
  std::optional<Outcome> silent, queued;
  HttpRequest* first = request(url("/silent"), HttpRequest::Type::Get, &silent);
  // Replaces the callback set by request and adds a target. The request keeps that target alive,
  // so the witness shows when the request itself is gone.
  first->setResponseCallback(Witness::create(&targetGone),
                             [&silent](HttpClient*, HttpResponse*) { silent = Outcome{}; });
  HttpClient::getInstance()->send(first);
  HttpClient::getInstance()->send(request(url("/hello"), HttpRequest::Type::Get, &queued));
  stepFrames(1);  // the pool lets go of both; the client holds them
  EXPECT_FALSE(targetGone);
  // Makes sure that the transfer is under way, not merely queued, when the client is destroyed.
  ASSERT_TRUE(waitForSilentArrival());

  HttpClient::destroyInstance();  // aborts at once, though the server never answers
  EXPECT_TRUE(targetGone);
  releaseSilent();
  // Gives a handler left behind 30 frames in which to show itself.
  stepFrames(30);
  EXPECT_FALSE(silent);
  EXPECT_FALSE(queued);
}

TEST_F(HttpClientTest, TheRequestAndItsTargetLiveUntilTheHandlerHasRun) {
  bool targetGone = false;
  bool handled = false;
  HttpRequest* r = HttpRequest::create();
  r->setUrl(url("/hello"));
  r->setRequestType(HttpRequest::Type::Get);
  r->setResponseCallback(Witness::create(&targetGone), [&](HttpClient* client, HttpResponse* response) {
    EXPECT_FALSE(targetGone);
    EXPECT_EQ(client, HttpClient::getInstance());
    // Comparing with the raw pointer works because the client keeps the request alive until its
    // handler has run, however many frames that takes.
    EXPECT_EQ(response->getHttpRequest(), r);
    handled = true;
  });
  HttpClient::getInstance()->send(r);
  ASSERT_TRUE(stepUntil([&] { return handled; }));
  stepFrames(1);  // the response's pool reference goes at the end of the frame
  EXPECT_TRUE(targetGone);
}

TEST_F(HttpClientTest, AHandlerMaySendAgain) {
  int answers = 0;
  // A std::function, so that its body can call it by name. The handlers refer to it and to
  // answers, so both must outlive the last answer, which the wait below ensures.
  std::function<void()> sendOne = [&] {
    HttpRequest* r = HttpRequest::create();
    r->setUrl(url("/hello"));
    r->setRequestType(HttpRequest::Type::Get);
    r->setResponseCallback([&](HttpClient*, HttpResponse* response) {
      EXPECT_EQ(response->getResponseCode(), 200);
      // Sends while the client is still delivering this response. The count goes up first, so
      // three requests are made in all.
      if (++answers < 3) sendOne();
    });
    HttpClient::getInstance()->send(r);
  };
  sendOne();
  ASSERT_TRUE(stepUntil([&] { return answers == 3; }));
  // Back at zero, so requests sent from within a handler are counted and removed like the others.
  EXPECT_EQ(HttpClient::getInstance()->getPendingCount(), 0u);
}

}  // namespace
}  // namespace engine
