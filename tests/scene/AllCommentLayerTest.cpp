// The comment list screen over the reading scene of the test novel, against
// a loopback API server whose answers the tests choose (and can hold back):
// opening it from the bar, its table, posting, reporting, the language
// switch's effect on the lists and the overlay, and closing.
#include "scene/Comment/AllCommentLayer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/StringUtil.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EditBox.h"
#include "io/BuildSettings.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"
#include "scene/Comment/AllCommentSettingLayer.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/Comment/CommentManager.h"
#include "scene/Comment/CommentNotice.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/ScenePackage.h"
#include "support/CommentRecords.h"
#include "support/LoopbackServer.h"

namespace ebrin {
namespace {

using engine::Vec2;
using Form = std::map<std::string, std::string>;
using testing::bodiesOf;

// On the straight bar of the overlay.
const Vec2 kBar(500, 600);

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The API server of these tests: "/api/say.php" and "/api/abuse.php" answer
// as told, and may be held until the test lets them go; "/api/comment.php"
// fails, so the store keeps what a test put in it.
class ListServer {
 public:
  ListServer() {
    server_.Post("/api/comment.php", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
    });
    for (const char* path : {CommentManager::kPostPath, CommentManager::kReportPath}) {
      server_.Post(path, [this, path](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock<std::mutex> lock(mutex_);
        httplib::Params params;
        httplib::detail::parse_query_text(request.body, params);
        received_[path].push_back(Form(params.begin(), params.end()));
        changed_.notify_all();
        changed_.wait_for(lock, std::chrono::seconds(30), [this] { return !holding_; });
        response.set_content(accept_ ? R"({"result": true, "data": {}})" : R"({"result": false})", "application/json");
      });
    }
    const int port = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    url_ = "http://127.0.0.1:" + std::to_string(port);
  }
  ~ListServer() {
    release();
    testing::stopLoopbackServer(server_, thread_);
  }

  const std::string& url() const { return url_; }
  void accept(bool yes) {
    std::lock_guard<std::mutex> lock(mutex_);
    accept_ = yes;
  }
  void hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  std::vector<Form> received(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_[path];
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::string url_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool accept_ = true;
  bool holding_ = false;
  std::map<std::string, std::vector<Form>> received_;
};

class AllCommentLayerTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    BuildSettings::setApiBaseUrl(server.url());
    Keychain::setKeyWithIdentifier("reader-secret", keys::kSecretKey);
  }
  void TearDown() override {
    server.release();
    ScenePackageTest::TearDown();  // closes the HTTP client before the server goes
    BuildSettings::reset();
  }

  // The reading scene on its first line (the cursor at word 2), with these comments in the store.
  void read(const std::vector<testing::CommentRow>& comments) {
    scene = NovelScene::create();
    runScene(scene);
    ASSERT_TRUE(stepUntil([this] { return logs().contains("CommentGet Failed!"); }));
    testing::storeComments(comments);
    scene->getCommentLayer()->fetchCurrentComment(ScriptDataManager::getInstance()->getWordID());
  }
  // Taps the bar and lets the list screen open.
  AllCommentLayer* openList() {
    tap(kBar);
    stepSeconds(0.6);
    return list();
  }
  // The list screen on the scene, if there is one (and only one).
  AllCommentLayer* list() const {
    AllCommentLayer* found = nullptr;
    for (engine::Node* child : scene->getChildren()) {
      if (auto* screen = dynamic_cast<AllCommentLayer*>(child)) {
        EXPECT_EQ(found, nullptr) << "two list screens";
        found = screen;
      }
    }
    return found;
  }
  std::vector<CommentNotice*> notices() const {
    std::vector<CommentNotice*> found;
    for (engine::Node* child : scene->getChildren()) {
      if (auto* notice = dynamic_cast<CommentNotice*>(child)) found.push_back(notice);
    }
    return found;
  }
  // The text of the table's cell `index` (a comment cell), or "" when it is not in sight.
  std::string cellText(std::size_t index) const {
    engine::TableViewCell* cell = list()->getTable()->cellAtIndex(index);
    if (cell == nullptr) return "";
    for (engine::Node* child : cell->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) return label->getString();
    }
    return "<no label>";
  }
  engine::MenuItemImage* reportIcon(std::size_t index) const {
    engine::TableViewCell* cell = list()->getTable()->cellAtIndex(index);
    for (engine::Node* child : cell != nullptr ? cell->getChildren() : std::vector<engine::Node*>{}) {
      for (engine::Node* item : child->getChildren()) {
        if (auto* icon = dynamic_cast<engine::MenuItemImage*>(item)) return icon;
      }
    }
    return nullptr;
  }
  static Vec2 centreOf(engine::Node* node) {
    return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
  }
  void type(const std::string& text) {
    engine::EditBox* field = list()->getPostField();
    ASSERT_NE(field, nullptr);
    tap(centreOf(field));
    ASSERT_TRUE(field->isEditing());
    engine::TextInput::getInstance()->typeText(text);
    stepFrames(1);
  }
  void send() { tap(centreOf(list()->getSendButton())); }
  // Sends and waits for the answer.
  void post(const std::string& text) {
    type(text);
    send();
    ASSERT_TRUE(stepUntil([this] { return !list()->isPosting(); }));
  }

  ListServer server;
  NovelScene* scene = nullptr;
};

TEST_F(AllCommentLayerTest, TwoTapsOnTheBarOpenOneListThatKeepsTheSceneFrozen) {
  read({{2, "0", "a"}});
  CommentLayer* overlay = scene->getCommentLayer();
  scene->setAutoMode(true);
  tap(kBar);
  tap(kBar);  // within the half second the bar waits
  EXPECT_EQ(logged("CommentButton Touched"), 2u);
  EXPECT_TRUE(scene->isFrozen());
  EXPECT_FALSE(scene->isAutoMode());
  stepSeconds(0.4);
  EXPECT_TRUE(overlay->isVisible()) << "the bar shows for half a second";
  EXPECT_EQ(list(), nullptr);
  stepSeconds(0.2);
  AllCommentLayer* screen = list();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->getLocalZOrder(), 99);
  EXPECT_FALSE(overlay->isVisible());
  EXPECT_EQ(screen->getWordId(), 2);
  EXPECT_EQ(screen->getScenarioId(), 1);

  // Twice the auto mode's interval: the scene stays on the line listed.
  ObjPtr<engine::Node> flowing(static_cast<engine::Node*>(overlay->getShowingLabels()->getObjectAtIndex(0)));
  const float x = flowing->getPositionX();
  stepSeconds(4);
  EXPECT_EQ(ScriptDataManager::getInstance()->getWordID(), 2);
  tap(Vec2(600, 300));  // on the list: the stage below does not hear it
  EXPECT_EQ(ScriptDataManager::getInstance()->getWordID(), 2);
  // Closing shows the overlay again, with the labels that went on moving.
  tap(centreOf(screen->getCloseButton()));
  EXPECT_EQ(list(), nullptr);
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_FALSE(scene->isFrozen());
  EXPECT_TRUE(scene->isAutoMode());
  EXPECT_NEAR(x - flowing->getPositionX(), (4 + 4 / 60.0) * 200, 10);
  ASSERT_TRUE(stepUntil([] { return ScriptDataManager::getInstance()->getWordID() == 3; }));
}

TEST_F(AllCommentLayerTest, AListOpenedOverAFrozenSceneLeavesItFrozen) {
  read({});
  scene->freeze(true);  // the in-scene menu, say
  AllCommentLayer* screen = openList();
  ASSERT_NE(screen, nullptr);
  screen->close();
  EXPECT_TRUE(scene->isFrozen());
}

TEST_F(AllCommentLayerTest, TheTableFillsFromTheBottomWithTheInputCellFirst) {
  read({{2, "0", "a"}, {2, "2", "b"}, {3, "0", "another line"}, {2, "0", "c"}});
  AllCommentLayer* screen = openList();
  ASSERT_NE(screen, nullptr);
  engine::TableView* table = screen->getTable();
  EXPECT_EQ(table->getNumberOfCells(), 4u);
  EXPECT_EQ(screen->getPostField()->getParent(), table->cellAtIndex(0));
  EXPECT_EQ(screen->getPostField()->getMaxLength(), 60);
  EXPECT_EQ(screen->getPostField()->getPlaceHolder(), "Leave a comment (60 characters at most)");
  EXPECT_EQ(cellText(1), "c");
  EXPECT_EQ(cellText(2), "b");
  EXPECT_EQ(cellText(3), "a");
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_LT(table->cellAtIndex(i)->getPositionY(), table->cellAtIndex(i + 1)->getPositionY());
    EXPECT_EQ(screen->cellSize(table, i), engine::Size(1136, 128));
  }
  // The table stands on the footer; the close button sits in the top-right corner.
  const float footer = screen->getFooter()->getFooterPicture()->getContentSize().height;
  EXPECT_EQ(table->getPosition(), Vec2(0, footer));
  EXPECT_EQ(table->getViewSize(), engine::Size(1136, 640 - footer));
  EXPECT_EQ(screen->getCloseButton()->getBoundingBox().getMaxX(), 1136);
  EXPECT_EQ(screen->getCloseButton()->getBoundingBox().getMaxY(), 640);
  EXPECT_EQ(screen->getColor(), engine::Color3B(0, 0, 0));
  EXPECT_EQ(screen->getOpacity(), 200);
}

// The input bar narrows with the screen (it keeps 200 s of room for the send
// button); on 4:3 its text is sized by the width, so the hint still fits.
TEST_F(AllCommentLayerTest, ThePostFieldsHintFitsTheFieldOnAFourToThreeScreen) {
  for (engine::Size size : {engine::Size(1136, 640), engine::Size(1024, 768)}) {
    director()->setFrameSize(size);
    read({});
    scene->getCommentLayer()->replaceToAllCommentLayer();
    engine::EditBox* field = list()->getPostField();
    ASSERT_NE(field, nullptr);
    const engine::Label* hint = nullptr;
    std::function<void(engine::Node*)> find = [&](engine::Node* node) {
      for (engine::Node* child : node->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child);
        if (label != nullptr && label->getString() == field->getPlaceHolder()) hint = label;
        find(child);
      }
    };
    find(field);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_LT(hint->getPositionX() + hint->getContentSize().width, field->getContentSize().width) << size.width;
  }
}

TEST_F(AllCommentLayerTest, ALongListOpensOnItsNewestComments) {
  std::vector<testing::CommentRow> many;
  for (int i = 1; i <= 4; ++i) many.push_back({2, "0", "comment " + std::to_string(i)});
  read(many);
  AllCommentLayer* screen = openList();
  EXPECT_EQ(screen->getTable()->getContentOffset(), Vec2(0, 0));
  EXPECT_NE(screen->getPostField(), nullptr);
  EXPECT_EQ(cellText(1), "comment 4");
}

TEST_F(AllCommentLayerTest, OneToSixtyCharactersMaySend) {
  struct Case {
    std::string text;
    bool sent;
  };
  for (const Case& c : {Case{"", false}, Case{"a", true}, Case{repeat("x", 60), true}, Case{repeat("x", 61), false},
                        Case{repeat("港", 60), true}, Case{repeat("港", 61), false}}) {
    EXPECT_EQ(AllCommentLayer::acceptsBody(c.text), c.sent) << strlenUTF8(c.text) << " characters";
  }

  read({});
  openList();
  send();  // nothing typed
  EXPECT_TRUE(logs().contains("SendButton Pressed"));
  EXPECT_FALSE(list()->isPosting());
  // The field takes no 61st character: the 60 typed are what is sent.
  post(repeat("港", 61));
  const std::vector<Form> posts = server.received(CommentManager::kPostPath);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].at("body"), repeat("港", 60));
}

TEST_F(AllCommentLayerTest, APostIsListedAboveTheInputCellAndFlowsAtOnce) {
  read({{2, "0", "first", "1"}, {2, "2", "second", "2"}});
  CommentLayer* overlay = scene->getCommentLayer();
  AllCommentLayer* screen = openList();
  // The flow goes on behind the list: both comments are on their way.
  ASSERT_TRUE(stepUntil([&] { return overlay->getShowingLabels()->count() == 2; }));
  std::vector<ObjPtr<engine::Node>> before;
  for (const auto& label : *overlay->getShowingLabels()) before.emplace_back(static_cast<engine::Node*>(label.get()));
  server.hold();
  type("Hello & welcome");
  send();
  ASSERT_TRUE(stepUntil([this] { return server.received(CommentManager::kPostPath).size() == 1; }));
  // While it is in flight nothing can be sent again, or the screen closed.
  EXPECT_TRUE(screen->isPosting());
  EXPECT_FALSE(screen->getPostField()->isEnabled());
  EXPECT_FALSE(screen->getSendButton()->isEnabled());
  EXPECT_FALSE(screen->getCloseButton()->isEnabled());
  server.release();
  ASSERT_TRUE(stepUntil([&] { return !screen->isPosting(); }));

  const Form form = server.received(CommentManager::kPostPath)[0];
  EXPECT_EQ(form, (Form{{"body", "Hello & welcome"}, {"chapter", "1"}, {"language", "0"}, {"project_id", "36"},
                        {"scenario_id", "2"}, {"secret", "reader-secret"}}));
  EXPECT_EQ(cellText(1), "Hello & welcome");
  EXPECT_EQ(cellText(2), "second");
  EXPECT_EQ(screen->getPostField()->getText(), "");
  EXPECT_TRUE(screen->getPostField()->isEnabled());
  EXPECT_TRUE(screen->getCloseButton()->isEnabled());
  EXPECT_EQ(bodiesOf(screen->getLanguageComments()), (std::vector<std::string>{"first", "Hello & welcome"}));
  // In the store (without an id) and in the overlay, which starts again from the line's first comment.
  const engine::Array* stored = CommentManager::sharedInstance()->getCommentArray();
  EXPECT_EQ(testing::bodyOf(stored->getLastObject()), "Hello & welcome");
  EXPECT_FALSE(CommentManager::isReportable(static_cast<engine::Dictionary*>(stored->getLastObject())));
  EXPECT_EQ(bodiesOf(overlay->getComments()), (std::vector<std::string>{"first", "second", "Hello & welcome"}));
  // Every label of before is gone; a flow step in the answer's frame may have launched the first again.
  for (const auto& label : before) EXPECT_EQ(label->getParent(), nullptr);
  ASSERT_LE(overlay->getShowingLabels()->count(), 1u);
  if (overlay->getShowingLabels()->count() == 1) {
    EXPECT_EQ(static_cast<engine::Label*>(overlay->getShowingLabels()->getObjectAtIndex(0))->getString(), "first");
  }
  // The reader's own comment has nothing to report.
  EXPECT_EQ(reportIcon(1), nullptr);
  EXPECT_NE(reportIcon(2), nullptr);

  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0]->getDescription(), "ui/notice_desc_didcomment.webp");
  EXPECT_EQ(notices()[0]->getLocalZOrder(), 1000);
  EXPECT_EQ(notices()[0]->getCancelButton(), nullptr);
  tap(centreOf(notices()[0]->getOkButton()));
  EXPECT_TRUE(notices().empty());
}

TEST_F(AllCommentLayerTest, AFailedPostKeepsTheTextAndSaysTheServerCouldNotBeReached) {
  read({{2, "0", "first"}});
  AllCommentLayer* screen = openList();
  server.accept(false);
  post("Will this arrive?");
  EXPECT_EQ(screen->getPostField()->getText(), "Will this arrive?");
  EXPECT_TRUE(screen->getSendButton()->isEnabled());
  EXPECT_EQ(bodiesOf(screen->getComments()), (std::vector<std::string>{"first"}));
  EXPECT_EQ(CommentManager::sharedInstance()->getCommentArray()->count(), 1u);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0]->getDescription(), "ui/notice_desc_errorconnect.webp");
  // The notice takes every touch: the send button below it does not hear this one.
  tap(centreOf(screen->getSendButton()));
  EXPECT_EQ(server.received(CommentManager::kPostPath).size(), 1u);
}

TEST_F(AllCommentLayerTest, TheInputCellMayScrollAwayAndBeReusedWhileAPostIsInFlight) {
  std::vector<testing::CommentRow> many;
  for (int i = 1; i <= 9; ++i) many.push_back({2, i % 2 ? "0" : "2", "comment " + std::to_string(i), std::to_string(i)});
  read(many);
  AllCommentLayer* screen = openList();
  engine::TableView* table = screen->getTable();
  server.hold();
  type("Sent, then scrolled away");
  send();
  ASSERT_TRUE(stepUntil([this] { return server.received(CommentManager::kPostPath).size() == 1; }));
  // Down the list to its oldest comments: the input cell leaves the window
  // and its cell comes back for a comment.
  drag(Vec2(600, 600), Vec2(600, 120), 0.3);
  stepSeconds(1);
  ASSERT_EQ(table->cellAtIndex(0), nullptr);
  EXPECT_EQ(screen->getPostField(), nullptr);
  EXPECT_EQ(cellText(9), "comment 1");

  server.release();
  ASSERT_TRUE(stepUntil([&] { return !screen->isPosting(); }));
  EXPECT_TRUE(screen->getCloseButton()->isEnabled());
  // Back at the bottom the input cell is made anew, empty and ready, under the new comment.
  table->setContentOffset(Vec2(0, 0));
  ASSERT_NE(screen->getPostField(), nullptr);
  EXPECT_TRUE(screen->getPostField()->isEnabled());
  EXPECT_TRUE(screen->getSendButton()->isEnabled());
  EXPECT_EQ(screen->getPostField()->getText(), "");
  EXPECT_EQ(cellText(1), "Sent, then scrolled away");
}

TEST_F(AllCommentLayerTest, AnInputCellMadeAgainShowsWhatWasTyped) {
  std::vector<testing::CommentRow> many;
  for (int i = 1; i <= 8; ++i) many.push_back({2, "0", "comment " + std::to_string(i)});
  read(many);
  AllCommentLayer* screen = openList();
  type("half a thought");
  screen->getTable()->setContentOffset(screen->getTable()->getMinContainerOffset());
  ASSERT_EQ(screen->getPostField(), nullptr);
  screen->getTable()->setContentOffset(Vec2(0, 0));
  EXPECT_EQ(screen->getPostField()->getText(), "half a thought");
  EXPECT_EQ(screen->getDraft(), "half a thought");
}

TEST_F(AllCommentLayerTest, AReportIsConfirmedThenSentForTheLineListed) {
  read({{2, "0", "fine"}, {2, "0", "rude", "17"}, {2, "0", "fine too", "18"}});
  AllCommentLayer* screen = openList();
  // "rude" is the second of three: cell 2.
  ASSERT_EQ(cellText(2), "rude");
  tap(centreOf(reportIcon(2)));
  ASSERT_EQ(notices().size(), 1u);
  CommentNotice* question = notices()[0];
  EXPECT_EQ(question->getDescription(), "ui/notice_desc_report.webp");
  EXPECT_EQ(question->getTag(), 1000);
  EXPECT_EQ(question->getLocalZOrder(), 1000);
  ASSERT_NE(question->getCancelButton(), nullptr);
  tap(centreOf(question->getCancelButton()));
  EXPECT_TRUE(notices().empty());
  stepFrames(5);
  EXPECT_TRUE(server.received(CommentManager::kReportPath).empty());

  // The cursor moves on meanwhile (as it did before the scene stayed frozen): the report is still for the line listed.
  ScriptDataManager::getInstance()->setCursor(1, 5);
  tap(centreOf(reportIcon(2)));
  tap(centreOf(notices()[0]->getOkButton()));
  EXPECT_TRUE(notices().empty());
  ASSERT_TRUE(stepUntil([this] { return !notices().empty(); }));
  EXPECT_EQ(notices()[0]->getDescription(), "ui/notice_desc_didreport.webp");
  const std::vector<Form> reports = server.received(CommentManager::kReportPath);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (Form{{"chapter", "1"}, {"comment_id", "17"}, {"project_id", "36"}, {"scenario_id", "2"},
                              {"secret", "reader-secret"}}));
  EXPECT_EQ(bodiesOf(screen->getComments()), (std::vector<std::string>{"fine", "rude", "fine too"}));
  tap(centreOf(notices()[0]->getOkButton()));

  server.accept(false);
  tap(centreOf(reportIcon(1)));
  tap(centreOf(notices()[0]->getOkButton()));
  ASSERT_TRUE(stepUntil([this] { return !notices().empty(); }));
  EXPECT_EQ(notices()[0]->getDescription(), "ui/notice_desc_errorconnect.webp");
}

TEST_F(AllCommentLayerTest, TheSwitchShowsTheOtherListStoresTheChoiceAndTellsTheOverlay) {
  read({{2, "0", "en a"}, {2, "2", "ja"}, {2, "0", "en b"}});
  CommentLayer* overlay = scene->getCommentLayer();
  bool announced = true;
  engine::NotificationCenter::getInstance()->addObserver(this, keys::kUniversalCommentKey, [&](engine::Ref* object) {
    announced = dynamic_cast<engine::Bool*>(object)->getValue();
  });
  AllCommentLayer* screen = openList();
  EXPECT_TRUE(screen->isUniversal());
  EXPECT_EQ(screen->getTable()->getNumberOfCells(), 4u);

  screen->onChangeUniversal();
  EXPECT_FALSE(screen->isUniversal());
  EXPECT_FALSE(ConfigCenter::getInstance()->isUniversalCommentEnabled());
  EXPECT_FALSE(announced);
  EXPECT_EQ(screen->getTable()->getNumberOfCells(), 3u);
  EXPECT_EQ(cellText(1), "en b");
  EXPECT_EQ(cellText(2), "en a");
  EXPECT_FALSE(overlay->isUniversal());
  EXPECT_EQ(bodiesOf(overlay->getCommentsInUse()), (std::vector<std::string>{"en a", "en b"}));

  screen->onChangeUniversal();
  EXPECT_TRUE(announced);
  EXPECT_EQ(cellText(2), "ja");
  EXPECT_TRUE(overlay->isUniversal());
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

}  // namespace
}  // namespace ebrin
