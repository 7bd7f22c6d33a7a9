// The title scene against a scripted API server: the start form, the answer
// applied whole or not at all, presents, the update and connection notices,
// the roulette's day, the welcome notice, the arrow and the name entry.
#include "scene/SplashScene/SplashScene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/EditBox.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"
#include "io/Watchdog.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scene/FrontEndPackage.h"
#include "scene/SplashScene/LoginDay.h"
#include "scene/SplashScene/RouletteLayer.h"
#include "view/Button.h"

namespace ebrin {
namespace {

using engine::Vec2;
using testing::startAnswer;

// 2024-03-10 00:00:00 UTC.
constexpr long long kDay = 1710028800;

// The fixture is itself the listener for point changes, but it hears of them only in a test that
// registers it.
class SplashSceneTest : public testing::FrontEndTest, public Watchdog::PointListener {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    Keychain::setKeyWithIdentifier("0123abcd", keys::kSecretKey);
    // Addresses are recorded instead of opened, and true reports success to the caller.
    previousOpener = platform::desktop::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    Watchdog::getInstance()->unregisterPointListener(*this);
    // The opener set above holds a pointer to this fixture, so the previous one must be put back
    // before the fixture is destroyed.
    platform::desktop::setUrlOpener(previousOpener);
    FrontEndTest::TearDown();
  }
  void onPointChanged(std::int32_t oldPoint, std::int32_t newPoint) override { changes.emplace_back(oldPoint, newPoint); }

  // A title scene whose start answer has been handled, on stage.
  SplashScene* open(const std::string& answer, int status = 200) {
    // The answer is prepared before the scene exists, so that it is ready when the scene sends its
    // start form.
    answerStart(answer, status);
    // Forms of earlier scenes in the same test stay in the list, so waiting means waiting for one
    // more than there were.
    const std::size_t sent = forms("/api/start.php").size();
    engine::RefPtr<engine::Scene> scene = SplashScene::scene();
    title = SplashScene::of(scene.get());
    // Off stage the title sequence waits, so that the answer comes first, as a network of real time gives it.
    EXPECT_TRUE(stepUntil([&] {
      // An accepted answer sets the server time; a refused one or an update leaves it at 0 and
      // shows a notice. Either one means the answer has been handled.
      return forms("/api/start.php").size() > sent && (title->getServerTime() != 0 || !noticeText(title).empty());
    }));
    // The first scene of a test is run, a later one replaces it, so a test can open several titles
    // in turn and the stack does not grow. title then points into the newest scene only.
    if (engine::Director::getInstance()->getRunningScene() == nullptr) {
      runScene(scene.get());
    } else {
      engine::Director::getInstance()->replaceScene(scene.get());
      stepFrames(1);
    }
    return title;
  }
  // Lets the title, the background and the roulette decision pass.
  void toTheDecision() { stepSeconds(3.6); }
  engine::Node* welcome() const { return title->getChildByTag(SplashScene::kWelcomeTag); }
  // The roulette is searched from the title's parent, as it is not a child of the title.
  engine::Node* roulette() const { return find(title->getParent(), "RouletteLayer"); }
  engine::EditBox* nameField() const {
    return dynamic_cast<engine::EditBox*>(title->getChildByTag(SplashScene::kNameFieldTag));
  }
  void tapNode(engine::Node* node) {
    tap(node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2)));
  }
  // Needs the name field on stage. Setting the text alone confirms nothing; confirm() stands for
  // the Return key.
  void confirmName(const std::string& name) {
    nameField()->setText(name);
    nameField()->openKeyboard();
    nameField()->confirm();
  }
  // Tells a key that was never stored from one that holds an empty text.
  std::string storedString(const char* key) {
    return engine::SettingsStore::getInstance()->hasKey(key) ? engine::SettingsStore::getInstance()->getStringForKey(key)
                                                             : "(absent)";
  }

  SplashScene* title = nullptr;
  std::vector<std::pair<int, int>> changes;
  std::vector<std::string> opened;
  platform::desktop::UrlOpener previousOpener;
};

TEST_F(SplashSceneTest, TheStartReportCarriesTheReadersFields) {
  ConfigCenter::getInstance()->setNextPresent(1);
  open(startAnswer("", false, kDay));
  ASSERT_EQ(forms("/api/start.php").size(), 1u);
  // The whole set of fields is compared, so an extra field fails as much as a missing one.
  EXPECT_EQ(forms("/api/start.php")[0], (testing::Fields{{"kind", "android"},
                                                          {"language", "en"},
                                                          {"present_id", "1"},
                                                          {"project_id", "36"},
                                                          {"secret", "0123abcd"},
                                                          {"version", "1"}}));
  EXPECT_TRUE(logs().contains("start-up hook: project 36"));
}

TEST_F(SplashSceneTest, PresentsArePaidOneByOneAndTheNextStartAsksFromTheLast) {
  // Presents are paid while the start answer is handled, so the listener must be registered before
  // the scene is opened.
  Watchdog::getInstance()->registerPointListener(*this);
  open(startAnswer("Mio", true, kDay, R"([{"point": 10, "id": 7}, {"point": 20, "id": 9}])"));
  // Two separate changes from the starting balance of 900: plus 10 gives 910, plus 20 gives 930. A
  // single payment of 30 would fail here.
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{900, 910}, {910, 930}}));
  EXPECT_EQ(engine::SettingsStore::getInstance()->getDoubleForKey(keys::kNextPresentKey, 0), 9.0);
  EXPECT_EQ(ConfigCenter::getInstance()->getUsername(), "Mio");
  EXPECT_TRUE(ConfigCenter::getInstance()->isAlreadyLaunched());
  EXPECT_EQ(title->getServerTime(), kDay);

  // The second start sends 9, the ID of the last present paid, and the balance stays at 930:
  // nothing is paid twice.
  open(startAnswer("Mio", true, kDay));
  ASSERT_EQ(forms("/api/start.php").size(), 2u);
  EXPECT_EQ(forms("/api/start.php")[1].at("present_id"), "9");
  EXPECT_EQ(Watchdog::getInstance()->loadPoint(), 930);
}

TEST_F(SplashSceneTest, AFailedOrInvalidAnswerShowsTheConnectionNoticeAndAppliesNothing) {
  const std::string presents = R"([{"point": 10, "id": 7}])";
  struct Case {
    std::string body;
    int status;
  };
  // In turn: a good body with a failed status, a body that is not JSON, a false result, no
  // personal part, a time given as text, and a bad second present. In the last case the first
  // present is valid, and it must still not be paid, so an answer has to be checked to its end
  // before any of it is applied.
  const Case cases[] = {
      {startAnswer("Mio", true, kDay, presents), 500},
      {"<html>maintenance</html>", 200},
      {R"({"result": false, "data": {}})", 200},
      {R"({"result": true, "data": {"update": false, "unixtime": 1710028800, "presents": [{"point": 10, "id": 7}]}})", 200},
      {R"({"result": true, "data": {"update": false, "personal": {"first": true, "name": "Mio"},
           "unixtime": "1710028800", "presents": [{"point": 10, "id": 7}]}})", 200},
      {R"({"result": true, "data": {"update": false, "personal": {"first": true, "name": "Mio"},
           "unixtime": 1710028800, "presents": [{"point": 10, "id": 7}, {"point": "many", "id": 8}]}})", 200},
  };
  for (const Case& c : cases) {
    open(c.body, c.status);
    EXPECT_EQ(noticeText(title), "common/ui/notice_desc_errorconnect.webp") << c.body;
    // All cases share one store and one balance, so anything applied by mistake in one case would
    // also fail those after it.
    EXPECT_EQ(Watchdog::getInstance()->loadPoint(), 900) << c.body;
    EXPECT_EQ(storedString(keys::kUsernameKey), "(absent)") << c.body;
    EXPECT_FALSE(engine::SettingsStore::getInstance()->hasKey(keys::kAlreadyLaunched)) << c.body;
    EXPECT_FALSE(engine::SettingsStore::getInstance()->hasKey(keys::kNextPresentKey)) << c.body;
    EXPECT_EQ(title->getServerTime(), 0u) << c.body;
  }
  // Its OK ends the application.
  auto* notice = dynamic_cast<PopupAlertLayer*>(find(title, "PopupAlertLayer"));
  // Gives the notice of the last case time to appear before its button is tapped.
  stepSeconds(0.3);
  tapNode(notice->getSubmitButton()->getItem());
  stepFrames(2);
  EXPECT_TRUE(director()->isEnded());
}

TEST_F(SplashSceneTest, AnUpdateAnswerAppliesNothingElseAndItsOkOpensTheStore) {
  // The name, the time and the present in this answer are all valid; they are left alone only
  // because update is true.
  open(R"({"result": true, "data": {"update": true, "store": "https://store.example/ebrin",
           "personal": {"first": true, "name": "Mio"}, "unixtime": 1710028800,
           "presents": [{"point": 10, "id": 7}]}})");
  EXPECT_EQ(noticeText(title), "common/ui/notice_desc_update.webp");
  EXPECT_EQ(Watchdog::getInstance()->loadPoint(), 900);
  EXPECT_EQ(storedString(keys::kUsernameKey), "(absent)");
  EXPECT_EQ(title->getServerTime(), 0u);
  stepSeconds(0.3);
  tapNode(dynamic_cast<PopupAlertLayer*>(find(title, "PopupAlertLayer"))->getSubmitButton()->getItem());
  // The store is opened within the tap, while the application ends in the frames after it.
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/ebrin"});
  stepFrames(2);
  EXPECT_TRUE(director()->isEnded());
}

TEST_F(SplashSceneTest, TheWelcomeNoticeGreetsNewNamedAndReturningReaders) {
  struct Case {
    std::string name;
    bool first;
    std::string picture;
  };
  const Case cases[] = {
      {"", false, "common/ui/notice_desc_welcomefirst.webp"},
      {"Mio", false, "common/ui/notice_desc_welcome.webp"},
      {"Mio", true, "common/ui/notice_desc_welcomeback.webp"},
  };
  for (const Case& c : cases) {
    // Marks the day's roulette as taken. The answer's time is ten minutes into the same day, so
    // the decision falls on the welcome notice.
    ConfigCenter::getInstance()->setUnixTime(rouletteStamp(kDay));  // taken today
    open(startAnswer(c.name, c.first, kDay + 600));
    toTheDecision();
    ASSERT_NE(welcome(), nullptr) << c.picture;
    EXPECT_EQ(roulette(), nullptr);
    // The name label is the first child and the picture the last. For a reader without a name the
    // first child is no label with text, so the check expects an empty string.
    const std::vector<engine::Node*>& parts = welcome()->getChildren();
    EXPECT_EQ(pictureOf(parts.back()), c.picture);
    auto* label = dynamic_cast<engine::Label*>(parts.front());
    EXPECT_EQ(label != nullptr ? label->getString() : "", c.name);
    // It slides down into sight, waits and slides back out.
    stepSeconds(1);
    // The top of the stage is at 640; a position below that means the notice has slid into view.
    // After 3.1 seconds in all it is gone again.
    EXPECT_LT(welcome()->getPositionY(), 640);
    stepSeconds(2.1);
    EXPECT_EQ(welcome(), nullptr);
    // What follows the notice depends on the name: a named reader gets the arrow, an unnamed one
    // the name field, and never both.
    EXPECT_EQ(title->isArrowShown(), !c.name.empty());
    EXPECT_EQ(nameField() != nullptr, c.name.empty());
  }
}

TEST_F(SplashSceneTest, TheRouletteComesOnceAServerDay) {
  struct Case {
    long long stored;  // the time of the last roulette
    long long server;
    bool roulette;
  };
  // The day of the server decides, not the time passed. Nothing stored brings the roulette; 40000
  // seconds later on the same day does not; 46400 seconds later, but past midnight, does.
  const Case cases[] = {
      {0, kDay + 100, true},
      {kDay + 100, kDay + 40100, false},
      {kDay + 40100, kDay + 86400 + 100, true},
  };
  for (const Case& c : cases) {
    // The time is stored as a float, whose values near this size are 128 apart. kDay + 100 becomes
    // kDay + 128 and kDay + 40100 becomes kDay + 40064, both still on the same day.
    ConfigCenter::getInstance()->setUnixTime(static_cast<float>(c.stored));
    open(startAnswer("Mio", true, c.server));
    toTheDecision();
    EXPECT_EQ(roulette() != nullptr, c.roulette) << c.stored << " " << c.server;
    EXPECT_EQ(welcome() == nullptr, c.roulette) << c.stored << " " << c.server;
  }
}

TEST_F(SplashSceneTest, ARouletteAtHalfAMinuteToMidnightIsOfferedAgainTheNextDay) {
  RouletteLayer::fixStartIndex(2);  // wins segment 0: 150 jewels
  open(startAnswer("Mio", true, kDay + 86400 - 30));
  toTheDecision();
  auto* wheel = dynamic_cast<RouletteLayer*>(roulette());
  ASSERT_NE(wheel, nullptr);
  // Lets the wheel appear before it is spun; the 6 seconds after the spin cover its run and the
  // payment.
  stepSeconds(0.6);
  wheel->runRoulette(nullptr);
  stepSeconds(6);
  // The starting 900 and the 150 won.
  EXPECT_EQ(Watchdog::getInstance()->loadPoint(), 1050);
  // The time of the win, kDay + 86370, would round as a float to kDay + 86400, which is midnight
  // of the next day, and that day's roulette would then be withheld. The start of the day, kDay,
  // is a multiple of 128 and is stored exactly.
  EXPECT_EQ(ConfigCenter::getInstance()->getUnixTime(), static_cast<float>(kDay));
  ASSERT_NE(welcome(), nullptr);

  // Only 40 seconds after the first start, but on the next day.
  open(startAnswer("Mio", true, kDay + 86400 + 10));
  toTheDecision();
  EXPECT_NE(roulette(), nullptr);
}

TEST_F(SplashSceneTest, ATouchStartsReadingOnlyOnceTheArrowIsShown) {
  ConfigCenter::getInstance()->setUnixTime(static_cast<float>(kDay));
  open(startAnswer("Mio", true, kDay + 10));
  toTheDecision();
  // The welcome notice is still on its way here, so the touch must not start reading.
  tap(Vec2(300, 300));
  stepFrames(2);
  EXPECT_EQ(director()->getSceneCount(), 1u);
  stepSeconds(3.1);
  ASSERT_TRUE(title->isArrowShown());
  tap(Vec2(300, 300));
  // The arrow goes away with the touch itself, well before the scene changes.
  EXPECT_FALSE(title->isArrowShown());
  stepSeconds(1.2);
  // The reading scene is pushed over the title and does not replace it, hence two scenes.
  EXPECT_EQ(director()->getSceneCount(), 2u);
  EXPECT_STREQ(director()->getRunningScene()->getKind(), "NovelScene");
  // Below the reading scene the title stays, empty.
  EXPECT_TRUE(title->getChildren().empty());
}

TEST_F(SplashSceneTest, TheNameEntryStoresAndRegistersAConfirmedName) {
  ConfigCenter::getInstance()->setUnixTime(static_cast<float>(kDay));
  open(startAnswer("", false, kDay + 10));
  toTheDecision();
  // Covers the whole welcome notice and the change to the name entry after it.
  stepSeconds(4.2);
  ASSERT_NE(nameField(), nullptr);
  EXPECT_EQ(nameField()->getText(), "");
  EXPECT_EQ(nameField()->getPlaceHolder(), "Up to 10 characters");
  EXPECT_EQ(title->getChildByTag(SplashScene::kLogoTag), nullptr);

  confirmName("");
  EXPECT_EQ(noticeText(title), "common/ui/notice_desc_errorname.webp");
  // The OK button comes only with an accepted name, so a refused one leaves no way on.
  EXPECT_EQ(title->getChildByTag(SplashScene::kNameOkTag), nullptr);
  auto* notice = dynamic_cast<PopupAlertLayer*>(find(title, "PopupAlertLayer"));
  stepSeconds(0.3);
  tapNode(notice->getSubmitButton()->getItem());
  stepSeconds(0.3);
  EXPECT_EQ(find(title, "PopupAlertLayer"), nullptr);

  // Ten characters of two bytes each: a limit that counted bytes would refuse these twenty.
  const std::string tenTwoByte = "éééééééééé";
  confirmName(tenTwoByte);
  EXPECT_EQ(ConfigCenter::getInstance()->getUsername(), tenTwoByte);
  EXPECT_NE(title->getChildByTag(SplashScene::kNameOkTag), nullptr);
  ASSERT_TRUE(stepUntil([&] { return forms("/api/name.php").size() == 1; }));
  EXPECT_EQ(forms("/api/name.php")[0], (testing::Fields{{"name", tenTwoByte}, {"secret", "0123abcd"}}));
}

TEST_F(SplashSceneTest, TheNameOkKeepsANameTypedAfterTheLastReturn) {
  ConfigCenter::getInstance()->setUnixTime(static_cast<float>(kDay));
  open(startAnswer("", false, kDay + 10));
  toTheDecision();
  stepSeconds(4.2);
  // Brings up the OK button and sends the first form.
  confirmName("Aoi");
  nameField()->setText("Aoba");  // typed, not confirmed
  // OK takes what stands in the field now, not the name confirmed last, so "Aoba" replaces "Aoi"
  // before reading starts.
  tapNode(dynamic_cast<Button*>(title->getChildByTag(SplashScene::kNameOkTag))->getItem());
  EXPECT_EQ(ConfigCenter::getInstance()->getUsername(), "Aoba");
  stepSeconds(1.2);
  EXPECT_STREQ(director()->getRunningScene()->getKind(), "NovelScene");
  // One form for each name: "Aoi" from Return, then "Aoba" from OK. The second may still be on its
  // way when the scene has changed, so the test waits for it.
  ASSERT_TRUE(stepUntil([&] { return forms("/api/name.php").size() == 2; }));
  EXPECT_EQ(forms("/api/name.php")[1].at("name"), "Aoba");
}

}  // namespace
}  // namespace ebrin
