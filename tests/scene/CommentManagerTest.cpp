/*
 * Runs the comment store against local HTTP servers and checks what it downloads, groups by line,
 * posts, reports and refuses. A common fixture counts the store's download-finished notices, and
 * its two waiting helpers step the engine until the outcome of a request is known. Two fixtures
 * derive from it: one starts the embedded API server on seeded data, the other a loopback server
 * that returns whatever status and body a test has set. Both stop their server after the common
 * TearDown, so that the HTTP client is closed first. The form test at the end needs no server.
 */
#include "scene/Comment/CommentManager.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <thread>

#include "engine/core/NotificationCenter.h"
#include "io/BuildSettings.h"
#include "io/Busho.h"
#include "io/Keychain.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/PackageTest.h"
#include "server/EmbeddedServer.h"
#include "support/LoopbackServer.h"

namespace ebrin {
namespace {

std::string text(const engine::Dictionary* record, const char* key) {
  const auto* value = record->objectForKeyAs<engine::String>(key);
  return value ? value->getValue() : "<none>";
}

// No null check: the record must hold an Integer under "scenario_id", which is the line commented
// on, not the chapter.
int line(const engine::Dictionary* record) {
  return record->objectForKeyAs<engine::Integer>("scenario_id")->getValue();
}

const engine::Dictionary* recordAt(const engine::Array* list, std::size_t index) {
  return dynamic_cast<const engine::Dictionary*>(list->getObjectAtIndex(index));
}

std::vector<std::string> bodies(const engine::Array* list) {
  std::vector<std::string> all;
  for (std::size_t i = 0; i < list->count(); ++i) all.push_back(text(recordAt(list, i), "body"));
  return all;
}

// The comment store against an API server: each test's own fixture starts it
// and points the base URL at it.
class CommentStoreTest : public testing::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useFixture("script/walk");
    engine::NotificationCenter::getInstance()->addObserver(this, CommentManager::kDownloadFinished,
                                                           [this](engine::Ref*) { ++downloads_; });
  }

  void TearDown() override {
    PackageTest::TearDown();  // closes the HTTP client before the server goes
    // The derived fixtures changed the base URL, a static setting that outlasts the fixture
    // object.
    BuildSettings::reset();
  }

  CommentManager* store() { return CommentManager::sharedInstance(); }

  // Asks for a chapter and waits until its answer has been handled.
  void fetch(int chapter) {
    // The count is taken before the request, and the log is emptied because a failure line left by
    // an earlier fetch would end the wait at once.
    const int before = downloads_;
    logs().clear();
    store()->requireCommentArray(chapter);
    ASSERT_TRUE(stepUntil([&] { return downloads_ > before || logs().contains("CommentGet Failed!"); }));
  }

  // Turns a request with a callback into a plain return value: the callback notes that it ran and
  // what it was told, and the engine is stepped until then. If the wait runs out, the test fails
  // and the result is false.
  bool send(const std::function<void(CommentManager::Done)>& request) {
    bool finished = false, accepted = false;
    request([&](bool ok) {
      finished = true;
      accepted = ok;
    });
    EXPECT_TRUE(stepUntil([&] { return finished; }));
    return accepted;
  }

  // An empty answer counts as a finished download, a failed one does not, so a test can tell the
  // two outcomes apart by this number.
  int downloads_ = 0;
};

class CommentServerTest : public CommentStoreTest {
 protected:
  void SetUp() override {
    CommentStoreTest::SetUp();
    BuildSettings::setApiBaseUrl(server_.start(
        {dataDir() + "/server.db", "", std::string(EBRIN_TEST_FIXTURES) + "/script/comments/seed.json"}));
  }
  void TearDown() override {
    CommentStoreTest::TearDown();
    server_.stop();
  }

  server::EmbeddedServer server_;
};

TEST_F(CommentServerTest, GroupsTheChaptersCommentsByLine) {
  fetch(2);
  EXPECT_EQ(downloads_, 1);
  EXPECT_EQ(store()->getCommentArray()->count(), 3u);

  ObjPtr<engine::Array> out(engine::Array::create());
  out->addObject(engine::String::create("stale"));
  logs().clear();
  EXPECT_TRUE(store()->getCommentsForWordId(out.get(), 5));
  EXPECT_TRUE(logs().contains("WordID 5 comment fetching"));
  ASSERT_EQ(out->count(), 2u);
  // In the server's order, with every entry.
  std::vector<std::string> fromServer;
  // The expected order is taken from the store's own list by leaving out the one comment on
  // another line, so the test does not depend on the order in which the server sends them.
  for (const std::string& body : bodies(store()->getCommentArray())) {
    if (body != "on seven") fromServer.push_back(body);
  }
  EXPECT_EQ(bodies(out.get()), fromServer);
  const engine::Dictionary* record = recordAt(out.get(), 0);
  EXPECT_EQ(line(record), 5);
  EXPECT_NE(text(record, "id"), "<none>");
  EXPECT_TRUE(text(record, "language") == "0" || text(record, "language") == "2");

  // A copy is the caller's own.
  const_cast<engine::Dictionary*>(record)->setObject(engine::String::create("changed"), "body");
  EXPECT_EQ(bodies(store()->getCommentArray()).size(), 3u);
  for (const std::string& body : bodies(store()->getCommentArray())) EXPECT_NE(body, "changed");

  EXPECT_TRUE(store()->getCommentsForWordId(out.get(), 6));
  EXPECT_TRUE(out->empty());

  // The next chapter replaces the list.
  fetch(3);
  EXPECT_EQ(bodies(store()->getCommentArray()), (std::vector<std::string>{"another chapter"}));
}

TEST_F(CommentServerTest, TheCursorAsksForTheCommentsOfEachChapterItEnters) {
  ScriptDataManager* script = ScriptDataManager::getInstance();  // at scenario 1
  // Nothing in this test asks for comments itself; this first download comes from the script
  // standing at scenario 1, which has none. It is waited for here so that it cannot be taken for
  // the one after the jump.
  ASSERT_TRUE(stepUntil([&] { return downloads_ == 1; }));
  EXPECT_TRUE(store()->getCommentArray()->empty());

  // Past word 5 of scenario 2 a jump leads to scenario 7.
  script->setCursor(2, 6);
  script->execNonWordElement();
  ASSERT_TRUE(stepUntil([&] { return downloads_ == 2; }));
  EXPECT_EQ(bodies(store()->getCommentArray()), (std::vector<std::string>{"on chapter seven"}));
}

TEST_F(CommentServerTest, AReaderPostsAndReportsAComment) {
  // The same secret goes into the keychain and, through start.php, to the server, before anything
  // is posted.
  const std::string secret = Keychain::createKey();
  Keychain::setKeyWithIdentifier(secret, "kSecretKey");
  ASSERT_TRUE(send([&](CommentManager::Done done) {
    Busho::getInstance()->shutsuzin(
        BuildSettings::apiBaseUrl() + "/api/start.php", Busho::Method::Post,
        {{"kind", "android"}, {"language", "en"}, {"present_id", "0"}, {"project_id", "36"}, {"secret", secret},
         {"version", "1"}},
        [done](Onsho<Json> answer, Ashigaru<Json>*) { done(answer.succeeded()); });
  }));

  // Sent for the line the reader commented on, wherever the cursor has got to.
  ScriptDataManager::getInstance()->setCursor(1, 9);
  EXPECT_TRUE(send([&](CommentManager::Done done) { store()->say("Hello & good bye", 4, 3, done); }));
  fetch(4);
  ASSERT_EQ(store()->getCommentArray()->count(), 1u);
  const engine::Dictionary* posted = recordAt(store()->getCommentArray(), 0);
  EXPECT_EQ(text(posted, "body"), "Hello & good bye");
  EXPECT_EQ(line(posted), 3);
  EXPECT_EQ(text(posted, "language"), "0");

  EXPECT_TRUE(CommentManager::isReportable(posted));
  EXPECT_TRUE(send([&](CommentManager::Done done) { store()->abuse(posted, 4, 3, done); }));

  // A record the reader has just added has no id: nothing is sent.
  ObjPtr<engine::Dictionary> local(engine::Dictionary::create());
  local->setObject(engine::Integer::create(3), "scenario_id");
  local->setObject(engine::String::create("mine"), "body");
  store()->addLocalComment(local.get());
  EXPECT_EQ(store()->getCommentArray()->count(), 2u);
  EXPECT_FALSE(CommentManager::isReportable(local.get()));
  bool refused = false;
  // No step follows this call, so the refusal must reach the callback before abuse() returns.
  store()->abuse(local.get(), 4, 3, [&](bool accepted) { refused = !accepted; });
  EXPECT_TRUE(refused);
  EXPECT_EQ(engine::HttpClient::getInstance()->getPendingCount(), 0u);
}

// Answers that the real server never gives, from a loopback server.
class CommentAnswerTest : public CommentStoreTest {
 protected:
  void SetUp() override {
    CommentStoreTest::SetUp();
    // The handler runs on a thread of the server while the test sets the next answer or reads the
    // last request, so the three members it uses are touched under the mutex.
    server_.Post("/api/comment.php", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(mutex_);
      received_ = request.body;
      response.status = status_;
      response.set_content(body_, "application/json");
    });
    // Bound before the thread starts, because the base URL needs the port the system picked; a
    // negative value means that binding failed.
    const int port = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    BuildSettings::setApiBaseUrl("http://127.0.0.1:" + std::to_string(port));
  }
  void TearDown() override {
    CommentStoreTest::TearDown();
    testing::stopLoopbackServer(server_, thread_);
  }

  // Holds for each request until the next call, so it has to come before the fetch it is meant
  // for.
  void answer(int status, const std::string& body) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    body_ = body;
  }

  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  std::string received_;
};

TEST_F(CommentAnswerTest, ElementsOfTheAnswer) {
  // Three elements are kept. Their line is the number at the start of the string: "12abc" gives
  // 12, an empty string 0, " -4" gives -4; the extra member does no harm. The other three lack a
  // body, have a number as id, or are no object, hence "3 of 6 skipped".
  answer(200, R"({"result": true, "data": [
      {"id": "1", "scenario_id": "12abc", "language": "0", "body": "digits then letters"},
      {"id": "2", "scenario_id": "", "language": "0", "body": "empty line"},
      {"id": "3", "scenario_id": " -4", "language": "2", "body": "space and sign", "extra": 1},
      {"id": "4", "scenario_id": "5", "language": "0"},
      {"id": 5, "scenario_id": "5", "language": "0", "body": "number id"},
      "not an object"
  ]})");
  fetch(3);
  {
    // The inner block frees the mutex before answer() is called again below; std::mutex is not
    // recursive, so holding it on would block this thread for good.
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(received_, "chapter=3&project_id=36");
  }
  EXPECT_EQ(downloads_, 1);
  const engine::Array* list = store()->getCommentArray();
  EXPECT_EQ(bodies(list), (std::vector<std::string>{"digits then letters", "empty line", "space and sign"}));
  EXPECT_EQ(line(recordAt(list, 0)), 12);
  EXPECT_EQ(line(recordAt(list, 1)), 0);
  EXPECT_EQ(line(recordAt(list, 2)), -4);
  EXPECT_TRUE(logs().contains("Comments: 3 of 6 skipped (a member missing or not a string)"));

  // An empty list empties the store and is still a finished download.
  answer(200, R"({"result": true, "data": []})");
  fetch(3);
  EXPECT_EQ(downloads_, 2);
  EXPECT_TRUE(store()->getCommentArray()->empty());
}

TEST_F(CommentAnswerTest, AFailedDownloadKeepsTheList) {
  answer(200, R"({"result": true, "data": [{"id": "1", "scenario_id": "5", "language": "0", "body": "kept"}]})");
  fetch(2);
  struct Case {
    int status;
    const char* body;
  };
  // One way to fail each: an error status with an otherwise good body, a body that is not JSON, a
  // false result, data that is an object instead of an array, and no data at all.
  const Case cases[] = {
      {500, R"({"result": true, "data": []})"},
      {200, "<html>maintenance</html>"},
      {200, R"({"result": false, "data": []})"},
      {200, R"({"result": true, "data": {"id": "1"}})"},
      {200, R"({"result": true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    answer(c.status, c.body);
    fetch(3);
    // Exactly one, since fetch() empties the log before each request. The notice count stays at
    // the 1 of the first, good download.
    EXPECT_EQ(logs().count("CommentGet Failed!"), 1u);
    EXPECT_EQ(downloads_, 1);
    EXPECT_EQ(bodies(store()->getCommentArray()), (std::vector<std::string>{"kept"}));
  }
}

TEST(CommentForms, FieldsOfThePostAndTheReport) {
  using Form = std::map<std::string, std::string>;
  EXPECT_EQ(CommentManager::postForm("hi", 2, 6, 3, "s3cret"),
            (Form{{"body", "hi"}, {"chapter", "2"}, {"language", "3"}, {"project_id", "36"}, {"scenario_id", "6"},
                  {"secret", "s3cret"}}));
  EXPECT_EQ(CommentManager::reportForm("17", 2, 6, "s3cret"),
            (Form{{"chapter", "2"}, {"comment_id", "17"}, {"project_id", "36"}, {"scenario_id", "6"},
                  {"secret", "s3cret"}}));
}

}  // namespace
}  // namespace ebrin
