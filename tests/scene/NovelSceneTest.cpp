// The reading scene over the test novel (tests/fixtures/scene): advancing by
// touch, by the auto-mode timer and through choices, freezing, the backlog,
// the ending, share buttons, and the resume snapshot with timeline restarts.
#include "scene/NovelScene/NovelScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/ObjPtr.h"
#include "engine/core/FileUtils.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Value.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/Sprite.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/DrawnEngineTest.h"
#include "extension/ShareButtons.h"
#include "io/BuildSettings.h"
#include "io/ConfigCenter.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/Comment/CommentManager.h"
#include "scene/CommonUI/AlbumGalleryAdapter.h"
#include "scene/CommonUI/LineupGalleryAdapter.h"
#include "scene/CommonUI/TimelineGalleryAdapter.h"
#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/NovelScene/EndingLayer.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/TimeLine.h"
#include "scene/NovelScene/WordLayer.h"
#include "scene/ScenePackage.h"
#include "view/CheckButton.h"
#include "view/GalleryHolder.h"
#include "view/Slider.h"
#include "view/VerticalScrollLayer.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Where the tests touch the stage: clear of the choice buttons, the share
// buttons and the comment bar along the top.
const Vec2 kStage(100, 500);

class NovelSceneTest : public testing::ScenePackageTest {
 protected:
  NovelScene* open() {
    scene = NovelScene::create();
    runScene(scene);
    return scene;
  }
  // Lets the line's actions finish (the stage takes touches again).
  void finishLine() { ASSERT_TRUE(stepUntil([this] { return scene->isTouchEnabled(); })); }
  void advance() {
    finishLine();
    tap(kStage);
  }
  const std::string& text() const { return scene->getWordLayer()->getText(); }
  std::string speaker() const { return scene->getWordLayer()->getSpeakerLabel()->getString(); }
  ScriptDataManager* cursor() const { return ScriptDataManager::getInstance(); }

  // Taps the choice button showing `label` and lets it blink.
  void choose(const std::string& label) {
    ASSERT_NE(scene->getSelectLayer(), nullptr);
    engine::Menu* menu = scene->getSelectLayer()->getMenu();
    for (engine::Node* item : menu->getChildren()) {
      for (engine::Node* child : item->getChildren()) {
        auto* text = dynamic_cast<engine::Label*>(child);
        if (text != nullptr && text->getString() == label) {
          tap(item->convertToWorldSpace(Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2)));
          stepSeconds(1.7);
          return;
        }
      }
    }
    FAIL() << "no option " << label;
  }
  void readToTheChoice() {
    open();
    for (int line = 1; line < 7; ++line) advance();
    ASSERT_TRUE(scene->isSelecting());
  }

  // A snapshot that puts the cursor at (scenario, word) with an empty stage.
  static std::string snapshotAt(int scenario, int word) {
    return "<ImageLayer state=\"\"/><WordLayer fullscreen=\"false\"/><AudioEngine filename=\"\"/>"
           "<NovelScene scenarioID=\"" +
           std::to_string(scenario) + "\" wordID=\"" + std::to_string(word) + "\"/>";
  }

  std::vector<EndingLayer*> endings() const {
    std::vector<EndingLayer*> found;
    for (engine::Node* child : scene->getChildren()) {
      if (auto* ending = dynamic_cast<EndingLayer*>(child)) found.push_back(ending);
    }
    return found;
  }

  NovelScene* scene = nullptr;
};

TEST_F(NovelSceneTest, FirstStartShowsTheFirstLineAndSavesBeforeShowingIt) {
  open();
  finishLine();
  EXPECT_EQ(text(), "First line.");
  EXPECT_EQ(cursor()->getScenarioID(), 1);
  EXPECT_EQ(cursor()->getWordID(), 2);
  const std::string saved = ConfigCenter::getInstance()->getAutoSave();
  EXPECT_NE(saved.find("<NovelScene scenarioID=\"1\" wordID=\"1\"/>"), std::string::npos) << saved;
  EXPECT_FALSE(TimeLine::getInstance()->loadNovelScene(1, 1).empty());
  EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "asset/sound/bgm/theme.wav");
  EXPECT_EQ(scene->getImageLayer()->getLayer("bg_room")->getCurrentKey(), "day");
  // The comments of a line are those stored under the cursor's word id while it is shown.
  EXPECT_EQ(scene->getCommentLayer()->getCurrentWordId(), 2);
  EXPECT_TRUE(logs().contains("Text Speed: 2.000000"));
}

TEST_F(NovelSceneTest, ATouchWhileTheLineStillPlaysDoesNothing) {
  open();
  tap(kStage);
  EXPECT_EQ(cursor()->getWordID(), 2);
  advance();
  EXPECT_EQ(cursor()->getWordID(), 3);
  EXPECT_EQ(speaker(), "Ann");
  EXPECT_EQ(scene->getWordLayer()->getSpeakerLabel()->getColor(), engine::Color3B(255, 128, 0));
  finishLine();
  EXPECT_EQ(text(), "Hello, ???.");
}

TEST_F(NovelSceneTest, AnActBetweenTwoPiecesHoldsBackTheSecond) {
  open();
  advance();
  advance();  // "Before <slow 1.5 s act> after."
  stepFrames(2);
  EXPECT_EQ(text(), "Before ");
  stepSeconds(1.2);
  EXPECT_EQ(text(), "Before ");
  finishLine();
  EXPECT_EQ(text(), "Before after.");
  EXPECT_EQ(scene->getImageLayer()->getLayer("ann")->getCurrentKey(), "sad");
}

TEST_F(NovelSceneTest, AutoModeAdvancesOncePerIntervalAndIgnoresTouches) {
  open();
  finishLine();
  scene->setAutoMode(true);
  tap(kStage);
  EXPECT_EQ(cursor()->getWordID(), 2);
  // The timer keeps the phase it was armed with; then one line per 2 s (speed 0.5).
  ASSERT_TRUE(stepUntil([this] { return cursor()->getWordID() == 3; }));
  stepSeconds(1.95);
  EXPECT_EQ(cursor()->getWordID(), 3);
  stepSeconds(0.1);
  EXPECT_EQ(cursor()->getWordID(), 4);
}

TEST_F(NovelSceneTest, TheTextSpeedSetsTheAutoInterval) {
  struct Case {
    float speed;
    float interval;
  };
  for (const Case& c : {Case{0, 3}, Case{0.5f, 2}, Case{1, 1}, Case{0.25f, 2.5f}, Case{4, 1}}) {
    EXPECT_FLOAT_EQ(NovelScene::autoModeInterval(c.speed), c.interval) << c.speed;
  }
  open();
  finishLine();
  ConfigCenter::getInstance()->setTextSpeed(1);  // announced: the timer is re-armed
  EXPECT_TRUE(logs().contains("Text Speed: 1.000000"));
  scene->setAutoMode(true);
  stepSeconds(1.05);
  EXPECT_EQ(cursor()->getWordID(), 3);
}

TEST_F(NovelSceneTest, AutoModeMovingOnDropsTheRestOfTheOldLinesText) {
  ConfigCenter::getInstance()->setTextSpeed(1);
  open();
  advance();
  advance();  // "Before <1.5 s act> after." starts playing
  scene->setAutoMode(true);
  // The 1 s timer moves on before "after." is due.
  ASSERT_TRUE(stepUntil([this] { return cursor()->getWordID() == 5; }));
  scene->setAutoMode(false);
  stepSeconds(2);
  EXPECT_EQ(text(), "A full-screen line.");
}

TEST_F(NovelSceneTest, FullScreenLinesShareButtonsAndALineWithoutText) {
  open();
  for (int i = 0; i < 3; ++i) advance();
  finishLine();
  WordLayer* window = scene->getWordLayer();
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_FALSE(window->getSpeakerLabel()->isVisible());
  EXPECT_FALSE(window->getBackGround()->isVisible());
  EXPECT_EQ(ScenarioLuaEngine::getInstance()->getLoves().at("Ann"), 1);

  advance();  // <quelt_sharestart/>
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(window->getBackGround()->isVisible());
  ASSERT_TRUE(scene->isShareEnabled());
  FacebookButton* facebook = scene->getFacebookButton();
  TwitterButton* twitter = scene->getTwitterButton();
  EXPECT_TRUE(facebook->isVisible());
  EXPECT_EQ(facebook->getPosition(), Vec2(1136.f * 31 / 32 - 20, 320 + 150));
  EXPECT_EQ(twitter->getPosition(), Vec2(1136.f * 31 / 32 - 20, 320 + 50));
  EXPECT_EQ(facebook->getLocalZOrder(), 10);
  EXPECT_EQ(twitter->getText(), "Reading the test novel & loving it #ebrin https://example.org/novel");

  advance();  // <quelt_shareend/> and a comment, no text
  finishLine();
  EXPECT_FALSE(twitter->isVisible());
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(window->getBackGround()->isVisible());
  EXPECT_TRUE(logs().contains(" a line without text "));
  EXPECT_TRUE(Album::getInstance()->getAlbumItems().at(0).unlocked);
}

TEST_F(NovelSceneTest, ChoicesMoveTheCursorAsTheirOptionsSay) {
  struct Case {
    const char* option;
    const char* shown;
    int scenario;
  };
  for (const Case& c : {Case{"To scenario two", "Scenario two.", 2}, Case{"To scenario three", "Scenario three.", 3},
                        Case{"Stay, ???", "After the choice.", 1}}) {
    SCOPED_TRACE(c.option);
    ConfigCenter::getInstance()->setAutoSave("");
    ScriptDataManager::destroyInstance();
    readToTheChoice();
    // Neither touches nor the timer advance while the choice is open.
    tap(kStage);
    scene->setAutoMode(true);
    stepSeconds(2.1);
    scene->setAutoMode(false);
    EXPECT_TRUE(scene->isSelecting());
    EXPECT_EQ(scene->getSelectLayer()->getMenu()->getChildrenCount(), 4u);
    choose(c.option);
    EXPECT_FALSE(scene->isSelecting());
    EXPECT_EQ(scene->getSelectLayer(), nullptr);
    finishLine();
    EXPECT_EQ(text(), c.shown);
    EXPECT_EQ(cursor()->getScenarioID(), c.scenario);
  }
  // The three options ran their scripts; the jump's word was not used.
  EXPECT_EQ(ScenarioLuaEngine::getInstance()->getLoves().at("Ann"), 5 + 1);
  EXPECT_EQ(ScenarioLuaEngine::getInstance()->getLoves().at("Bob"), 2);
}

TEST_F(NovelSceneTest, AnOptionWithoutTargetOrScriptBlinksAndKeepsTheMenu) {
  readToTheChoice();
  choose("Nothing");
  EXPECT_TRUE(scene->isSelecting());
  EXPECT_NE(scene->getSelectLayer(), nullptr);
}

TEST_F(NovelSceneTest, TheMenuFreezesTheSceneAndGivesBackTheAutoMode) {
  open();
  finishLine();
  scene->setAutoMode(true);
  scene->onMenuAppear();
  EXPECT_TRUE(scene->isFrozen());
  EXPECT_FALSE(scene->isAutoMode());
  EXPECT_FALSE(scene->isTouchEnabled());
  stepSeconds(4);
  EXPECT_EQ(cursor()->getWordID(), 2);
  scene->onMenuHidden();
  EXPECT_TRUE(scene->isAutoMode());
  EXPECT_TRUE(scene->isTouchEnabled());

  scene->setAutoMode(false);
  scene->onMenuAppear();
  scene->onMenuAutoMode(true);  // switched on in the menu
  scene->onMenuHidden();
  EXPECT_TRUE(scene->isAutoMode());
  scene->onMenuAppear();
  scene->onMenuAutoMode(false);
  scene->onMenuHidden();
  EXPECT_FALSE(scene->isAutoMode());

  // A gallery opened from the menu keeps the scene frozen until it closes.
  scene->onMenuAppear();
  scene->onMenuTimeline();
  scene->onMenuHidden();
  EXPECT_TRUE(scene->isFrozen());
  scene->getTimelineHolder()->close();
  EXPECT_FALSE(scene->isFrozen());

  scene->onMenuComment(false);
  EXPECT_FALSE(scene->getCommentLayer()->isVisible());
}

TEST_F(NovelSceneTest, CreditsAndSupportOpenTheirPagesWithAFreshKey) {
  std::vector<std::string> opened;
  auto previous = platform::desktop::setUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  BuildSettings::setApiBaseUrl("http://127.0.0.1:8080");
  initSecret();
  const std::string readersKey = Keychain::getKeyForIdentifier(keys::kSecretKey);
  ASSERT_FALSE(readersKey.empty());
  open();
  scene->onMenuCredits();
  scene->onMenuSupport();
  platform::desktop::setUrlOpener(previous);
  BuildSettings::reset();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].rfind("http://127.0.0.1:8080/api/webview/credit.php?project_id=36&language=en&secret=", 0), 0u);
  EXPECT_EQ(opened[1].rfind("http://127.0.0.1:8080/api/webview/contact.php?project_id=36&language=en&secret=", 0), 0u);
  const std::string key1 = opened[0].substr(opened[0].find("secret=") + 7);
  const std::string key2 = opened[1].substr(opened[1].find("secret=") + 7);
  EXPECT_EQ(key1.size(), 32u);
  EXPECT_NE(key1, key2);
  // Made for the page alone: never the reader's own key.
  EXPECT_NE(key1, readersKey);
  EXPECT_NE(key2, readersKey);
}

TEST_F(NovelSceneTest, TheBacklogKeepsTheLastTenLinesWithTheNameSubstituted) {
  ConfigCenter::getInstance()->setUsername("Mio");
  ConfigCenter::getInstance()->setAutoSave(snapshotAt(4, 1));
  open();
  for (int line = 2; line <= 11; ++line) advance();
  ASSERT_EQ(scene->getHistory().size(), 10u);
  EXPECT_EQ(scene->getHistory().front().text, "Line 2, Mio.");
  advance();
  const auto& history = scene->getHistory();
  ASSERT_EQ(history.size(), 10u);
  EXPECT_EQ(history.front().text, "Line 3, Mio.");
  EXPECT_EQ(history.back().text, "Line 12, Mio.");
  EXPECT_EQ(history.back().speaker, "Reader 12 Mio");
  EXPECT_EQ(history.back().color, engine::Color3B(0x10, 0x20, 0x30));
}

TEST_F(NovelSceneTest, TheEndShowsOneEndingScreenHoweverOftenItIsReached) {
  TimeLine::getInstance()->saveNovelScene(1, 1, snapshotAt(1, 1));
  ConfigCenter::getInstance()->setAutoSave(snapshotAt(2, 2));
  open();
  finishLine();
  scene->setAutoMode(true);
  stepSeconds(2.1);
  EXPECT_FALSE(scene->isAutoMode());
  EXPECT_FALSE(scene->isTouchEnabled());
  ASSERT_EQ(endings().size(), 1u);
  EndingLayer* ending = endings()[0];
  EXPECT_EQ(ending, scene->getEnding());
  EXPECT_EQ(ending->getLocalZOrder(), 9);
  EXPECT_EQ(cursor()->getWordID(), 3);  // the cursor stays

  // Unfrozen by a menu that opened and closed, the stage advances into the
  // end again, which dims the scene no further.
  for (int again = 0; again < 2; ++again) {
    scene->onMenuAppear();
    scene->onMenuHidden();
    EXPECT_TRUE(scene->isTouchEnabled());
    tap(kStage);
    EXPECT_FALSE(scene->isTouchEnabled());
  }
  EXPECT_EQ(endings(), std::vector<EndingLayer*>{ending});

  // Restarting from a timeline point (opened from the menu) takes the ending screen away.
  TimelineItem point;
  point.scenarioId = 1;
  point.wordId = 1;
  scene->startAt(point);
  EXPECT_TRUE(endings().empty());
  EXPECT_EQ(scene->getEnding(), nullptr);
  finishLine();
  EXPECT_EQ(text(), "First line.");
}

TEST_F(NovelSceneTest, TheEndingsButtonsOpenTheirGalleriesAndTheEndComesBackAfter) {
  using Opened = bool (*)(NovelScene*);
  const struct {
    const char* name;
    engine::MenuItemImage* (EndingLayer::*button)() const;
    Opened open;
    std::function<void()> close;
  } cases[] = {
      {"timeline", &EndingLayer::getTimelineButton,
       [](NovelScene* s) { return s->getTimelineHolder() && s->getTimelineHolder()->isOpen(); },
       [this] { scene->getTimelineHolder()->close(); }},
      {"lineup", &EndingLayer::getLineupButton,
       [](NovelScene* s) { return s->getLineupHolder() && s->getLineupHolder()->isOpen(); },
       [this] { scene->getLineupHolder()->close(); }},
  };
  ConfigCenter::getInstance()->setAutoSave(snapshotAt(2, 2));
  open();
  advance();  // past the last line of scenario 2
  for (const auto& c : cases) {
    ASSERT_EQ(endings().size(), 1u) << c.name;
    EndingLayer* ending = endings()[0];
    tap(((*ending).*c.button)()->convertToWorldSpace(Vec2(10, 10)));
    EXPECT_TRUE(c.open(scene)) << c.name;
    EXPECT_TRUE(endings().empty()) << c.name;
    EXPECT_FALSE(scene->isFrozen());
    // The gallery covers the stage: a tap reaches the gallery, not the stage.
    tap(kStage);
    EXPECT_TRUE(endings().empty()) << c.name;
    c.close();
    // The next tap on the stage finds the end again.
    tap(kStage);
    EXPECT_EQ(endings().size(), 1u) << c.name;
  }
}

TEST_F(NovelSceneTest, GalleriesOpenOverTheSceneOneOfEachKind) {
  open();
  finishLine();
  scene->onMenuAlbum();
  ASSERT_TRUE(scene->getAlbumHolder());
  const auto* first = scene->getAlbumHolder().get();
  auto* host = scene->getAlbumHolder()->getHost();
  EXPECT_EQ(host->getParent(), scene);
  EXPECT_EQ(host->getLocalZOrder(), 100);
  EXPECT_TRUE(scene->isFrozen());
  // Opening it again while it is open adds nothing.
  EXPECT_TRUE(scene->showAlbumGallery());
  EXPECT_EQ(scene->getAlbumHolder().get(), first);
  scene->getAlbumHolder()->close();
  EXPECT_FALSE(scene->isFrozen());
}

TEST_F(NovelSceneTest, ARestartFromTheTimelineGalleryClosesIt) {
  readToTheChoice();
  choose("To scenario three");
  advance();
  scene->onMenuTimeline();
  const auto& holder = scene->getTimelineHolder();
  ASSERT_TRUE(holder && holder->isOpen());
  ASSERT_GE(holder->getItems().size(), 2u);
  const TimelineItem point = holder->getItems()[1];
  ASSERT_EQ(point.wordId, 7);
  scene->startAt(point);
  EXPECT_FALSE(holder->isOpen());
  EXPECT_FALSE(scene->isFrozen());
  EXPECT_TRUE(scene->isSelecting());  // the choice of (1, 7) again
}

TEST_F(NovelSceneTest, AGalleryOpenWhenTheSceneGoesLeavesNothingBehind) {
  readToTheChoice();
  scene->onMenuTimeline();
  ASSERT_TRUE(scene->getTimelineHolder()->isOpen());
  // Its items' tap handlers hold handles to the holder, which holds the host.
  const ObjPtr<engine::Node> host = scene->getTimelineHolder()->getHost();
  runScene(engine::Scene::create());
  stepFrames(1);
  scene = nullptr;
  EXPECT_EQ(host->referenceCount(), 1u);
  EXPECT_EQ(host->getParent(), nullptr);
  EXPECT_EQ(host->getChildrenCount(), 0u);
}

TEST_F(NovelSceneTest, ChoicesWithoutOptionsArePassedOverAndACircleOfThemEndsTheReading) {
  // The fixture's pictures, with this scenario in front of the fixture's own.
  const std::string written = useWrittenPackage();
  engine::FileUtils::getInstance()->setSearchPaths({written, std::string(EBRIN_TEST_FIXTURES) + "/scene"});
  writeFile("en/xml/scenario.xml",
            "<scenarios><s id=\"1\"><contents><word id=\"1\">One.</word><select id=\"2\"/><select id=\"3\"> </select>"
            "<word id=\"4\">Four.</word><select id=\"5\"/><jump target=\"2\"/></contents></s>"
            "<s id=\"2\"><contents><select id=\"1\"/><jump target=\"2\"/></contents></s></scenarios>");
  const auto endings = [this] {
    int count = 0;
    for (engine::Node* child : scene->getChildren()) count += dynamic_cast<EndingLayer*>(child) != nullptr;
    return count;
  };
  open();
  advance();
  finishLine();
  EXPECT_EQ(text(), "Four.");
  EXPECT_FALSE(scene->isSelecting());
  EXPECT_TRUE(logs().contains("NovelScene: choice 2 of scenario 1 has no option; passed over"));
  EXPECT_TRUE(logs().contains("NovelScene: choice 3 of scenario 1 has no option; passed over"));

  // Choice 5 leads to scenario 2, whose empty choice jumps back to itself.
  advance();
  EXPECT_TRUE(logs().contains("NovelScene::nextWord: choices without options lead back to choice 1 of scenario 2; "
                              "the reading ends here"));
  EXPECT_EQ(endings(), 1);

  // Started again on that choice, the reader comes to the same end.
  scene = NovelScene::create();
  runScene(scene);
  EXPECT_EQ(endings(), 1);
  EXPECT_FALSE(scene->isSelecting());
}

TEST_F(NovelSceneTest, ASnapshotRoundTripsThroughANewScene) {
  open();
  for (int i = 0; i < 3; ++i) advance();  // line 4: loves, music, both objects, full screen
  finishLine();
  const std::string snapshot = scene->getState();
  for (const char* part : {"<ImageLayer state=", "<WordLayer fullscreen=\"true\"/>",
                           "<AudioEngine filename=\"asset/sound/bgm/theme.wav\"/>",
                           "<NovelScene scenarioID=\"1\" wordID=\"5\"/>", "<ScenarioLuaEngine state="}) {
    EXPECT_NE(snapshot.find(part), std::string::npos) << part << "\n" << snapshot;
  }
  // What the automatic save holds: the moment before line 4 was shown.
  const std::string saved = ConfigCenter::getInstance()->getAutoSave();
  EXPECT_NE(saved.find("wordID=\"4\""), std::string::npos);

  ScenarioLuaEngine::getInstance()->setState("");
  AudioEngine::getInstance()->stopBGM();
  ASSERT_TRUE(scene->setState(snapshot));
  EXPECT_EQ(scene->getState().substr(0, 40), snapshot.substr(0, 40));
  EXPECT_EQ(ScenarioLuaEngine::getInstance()->getLoves().at("Ann"), 1);
  EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "asset/sound/bgm/theme.wav");
  ObjectLayer* ann = scene->getImageLayer()->getLayer("ann");
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(ann->getCurrentKey(), "sad");
  EXPECT_EQ(ann->getCurrentLayer()->getOpacity(), 255);
  EXPECT_EQ(cursor()->getWordID(), 6);  // line 5 shown again

  // A new scene resumes from the automatic save.
  NovelScene* again = NovelScene::create();
  runScene(again);
  scene = again;
  finishLine();
  // Restoring does not rewrite the automatic save: the new scene shows line 4 again.
  EXPECT_EQ(text(), "A full-screen line.");
  EXPECT_EQ(again->getImageLayer()->getLayer("bg_room")->getCurrentKey(), "day");
  EXPECT_EQ(again->getImageLayer()->getLayer("ann")->getCurrentKey(), "sad");
}

TEST_F(NovelSceneTest, PartialAndBrokenSnapshots) {
  open();
  finishLine();
  ScenarioLuaEngine::getInstance()->setState("<love character=\"Ann\" point=\"7\"/>");
  const std::string before = scene->getState();

  EXPECT_FALSE(scene->setState("<ImageLayer state=\"\"><NovelScene"));
  EXPECT_EQ(scene->getState(), before);

  // No script element: the love values stay; an empty music path keeps the music.
  ASSERT_TRUE(scene->setState(snapshotAt(3, 2)));
  finishLine();
  EXPECT_EQ(text(), "Three, second line.");
  EXPECT_EQ(ScenarioLuaEngine::getInstance()->getLoves().at("Ann"), 7);
  EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "asset/sound/bgm/theme.wav");
  EXPECT_EQ(scene->getImageLayer()->getLayers().size(), 0u);
}

TEST_F(NovelSceneTest, RestartingAtATimelinePointForgetsLaterScenarios) {
  readToTheChoice();
  choose("To scenario three");
  finishLine();
  TimeLine* timeline = TimeLine::getInstance();
  ASSERT_FALSE(timeline->loadNovelScene(3, 1).empty());
  ASSERT_FALSE(timeline->loadNovelScene(1, 7).empty());
  advance();
  ASSERT_FALSE(scene->getHistory().empty());

  TimelineItem point;
  point.scenarioId = 1;
  point.wordId = 7;
  scene->startAt(point);
  EXPECT_TRUE(timeline->loadNovelScene(3, 1).empty());
  EXPECT_FALSE(timeline->loadNovelScene(1, 1).empty());
  EXPECT_TRUE(scene->isSelecting());  // the choice of (1, 7) again
  EXPECT_EQ(scene->getHistory().size(), 0u);
  EXPECT_FALSE(scene->isShareEnabled());
  EXPECT_EQ(ScenarioLuaEngine::getInstance()->getLoves().count("Bob"), 0u);
  EXPECT_EQ(scene->getImageLayer()->getLayer("ann")->getCurrentKey(), "sad");

  // Restarting while a choice is open removes it first.
  point.scenarioId = 1;
  point.wordId = 1;
  scene->startAt(point);
  EXPECT_FALSE(scene->isSelecting());
  EXPECT_EQ(scene->getSelectLayer(), nullptr);
  finishLine();
  EXPECT_EQ(text(), "First line.");
}

TEST_F(NovelSceneTest, TheOverlayTakesTheShownLinesCommentsFromTheStore) {
  // Records as a download leaves them: "scenario_id" is the cursor's word id while the line shows.
  for (int word : {2, 3, 3}) {
    engine::Dictionary* record = engine::Dictionary::create();
    record->setObject(engine::Integer::create(word), "scenario_id");
    record->setObject(engine::String::create("0"), "language");
    record->setObject(engine::String::create("note " + std::to_string(word)), "body");
    CommentManager::sharedInstance()->addLocalComment(record);
  }
  open();
  CommentLayer* overlay = scene->getCommentLayer();
  EXPECT_EQ(overlay->getComments()->count(), 1u);
  EXPECT_EQ(overlay->getLocalZOrder(), 9);
  advance();
  EXPECT_EQ(overlay->getCurrentWordId(), 3);
  ASSERT_EQ(overlay->getComments()->count(), 2u);
  // A finished download refreshes the line on screen.
  CommentManager::sharedInstance()->replaceComments(engine::Array::create());
  engine::NotificationCenter::getInstance()->postNotification(CommentManager::kDownloadFinished);
  EXPECT_EQ(overlay->getComments()->count(), 0u);
}

TEST_F(NovelSceneTest, TheOverlayHearsDownloadsAgainOnceAScreenOverTheSceneIsGone) {
  open();
  director()->pushScene(engine::Scene::create());  // the picture viewer, say
  stepFrames(1);
  director()->popScene();
  stepFrames(1);
  engine::Dictionary* record = engine::Dictionary::create();
  record->setObject(engine::Integer::create(2), "scenario_id");
  record->setObject(engine::String::create("late"), "body");
  CommentManager::sharedInstance()->addLocalComment(record);
  engine::NotificationCenter::getInstance()->postNotification(CommentManager::kDownloadFinished);
  EXPECT_EQ(scene->getCommentLayer()->getComments()->count(), 1u);
}

TEST_F(NovelSceneTest, AClosingGalleryUnfreezesTheScene) {
  open();
  finishLine();
  using Close = void (NovelScene::*)();
  for (Close close : {&NovelScene::onAlbumClose, &NovelScene::onTimelineClose, &NovelScene::onLineupClose}) {
    scene->setAutoMode(true);
    scene->freeze(true);  // what opening a gallery from the menu does
    stepSeconds(3);
    EXPECT_EQ(cursor()->getWordID(), 2);
    tap(kStage);
    EXPECT_EQ(cursor()->getWordID(), 2);
    (scene->*close)();
    EXPECT_FALSE(scene->isFrozen());
    EXPECT_TRUE(scene->isAutoMode());
    EXPECT_TRUE(scene->isTouchEnabled());
    scene->setAutoMode(false);
  }
}

// The in-scene menu as a reader uses it: touches on the menu button and the
// items, in drawn runs (the panel moves from its drawing step).
class NovelSceneMenuTest : public engine::testing::Drawn<NovelSceneTest> {
 protected:
  Slider* menuNode() const { return scene->getMenuNode(); }
  engine::Node* row(int index) const {
    for (engine::Node* child : menuNode()->getPanelNode()->getChildren()) {
      if (auto* list = dynamic_cast<VerticalScrollLayer*>(child)) return list->getContent()->getChildren().at(index);
    }
    return nullptr;
  }
  void tapNode(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
  }
  // Opens the panel with the menu button and taps the item of `index`; the panel closes again.
  void use(int index) {
    tapNode(menuNode()->getHandleNode());
    ASSERT_TRUE(scene->isFrozen());
    ASSERT_TRUE(stepUntil([this] { return menuNode()->getMotion() == Slider::Motion::Idle; }));
    tapNode(row(index));
    ASSERT_TRUE(stepUntil([this] { return menuNode()->isHidden(); }));
  }
  CheckButton* commentToggle() const { return static_cast<CheckButton*>(row(4)); }
};

TEST_F(NovelSceneMenuTest, TheMenuSitsAboveTheOverlayAndItsCommentToggleFollowsTheStoredChoice) {
  open();
  EXPECT_EQ(menuNode()->getParent(), scene);
  EXPECT_EQ(menuNode()->getLocalZOrder(), 10);
  EXPECT_TRUE(scene->getCommentLayer()->isVisible());
  EXPECT_TRUE(commentToggle()->isChecked());

  // Off, it applies to the overlay as the scene is built: the overlay exists by then.
  scene = nullptr;
  ConfigCenter::getInstance()->setCommentEnabled(false);
  open();
  EXPECT_FALSE(scene->getCommentLayer()->isVisible());
  EXPECT_FALSE(commentToggle()->isChecked());
  use(4);
  EXPECT_TRUE(scene->getCommentLayer()->isVisible());
  EXPECT_TRUE(ConfigCenter::getInstance()->isCommentEnabled());
}

TEST_F(NovelSceneMenuTest, TheAutoToggleSwitchesAutomaticReadingOnAndOff) {
  open();
  finishLine();
  use(2);
  EXPECT_FALSE(scene->isFrozen());
  EXPECT_TRUE(scene->isAutoMode());
  const int word = cursor()->getWordID();
  stepSeconds(4.1);  // one line per 2 s at the default speed
  EXPECT_GE(cursor()->getWordID(), word + 2);
  use(2);
  EXPECT_FALSE(scene->isAutoMode());
  const int resting = cursor()->getWordID();
  stepSeconds(4.1);
  EXPECT_EQ(cursor()->getWordID(), resting);
}

TEST_F(NovelSceneMenuTest, TheAutoToggleShowsTheAutoModeReadingHasWheneverThePanelComesOut) {
  const auto autoToggle = [this] { return static_cast<CheckButton*>(row(2)); };
  const auto openPanel = [this] {
    tapNode(menuNode()->getHandleNode());
    ASSERT_TRUE(stepUntil([this] { return menuNode()->getMotion() == Slider::Motion::Idle; }));
  };
  const auto closePanel = [this] {
    tapNode(menuNode()->getHandleNode());
    ASSERT_TRUE(stepUntil([this] { return menuNode()->isHidden(); }));
  };
  TimeLine::getInstance()->saveNovelScene(1, 1, snapshotAt(1, 1));
  ConfigCenter::getInstance()->setAutoSave(snapshotAt(2, 2));
  open();
  finishLine();
  use(2);
  ASSERT_TRUE(scene->isAutoMode());
  // Auto reading runs into the end, which switches it off.
  ASSERT_TRUE(stepUntil([this] { return scene->getEnding() != nullptr; }));
  EXPECT_FALSE(scene->isAutoMode());
  openPanel();
  EXPECT_FALSE(autoToggle()->isChecked());
  closePanel();
  EXPECT_FALSE(scene->isAutoMode());  // showing the state chose nothing

  // Reading again from a timeline point, switched on, then a restart (the
  // timeline opened from the ending: the scene not frozen) switches it off.
  TimelineItem point;
  point.scenarioId = 1;
  point.wordId = 1;
  scene->startAt(point);
  use(2);
  ASSERT_TRUE(scene->isAutoMode());
  scene->startAt(point);
  EXPECT_FALSE(scene->isAutoMode());
  openPanel();
  EXPECT_FALSE(autoToggle()->isChecked());
  closePanel();
  EXPECT_FALSE(scene->isAutoMode());

  // On while a covering screen freezes and unfreezes the scene: still on.
  use(2);
  scene->freeze(true);
  scene->freeze(false);
  openPanel();
  EXPECT_TRUE(autoToggle()->isChecked());
  closePanel();
  EXPECT_TRUE(scene->isAutoMode());
}

TEST_F(NovelSceneMenuTest, WhileThePanelIsOutTheStageTakesNoTouch) {
  open();
  finishLine();
  tapNode(menuNode()->getHandleNode());
  ASSERT_TRUE(stepUntil([this] { return menuNode()->getMotion() == Slider::Motion::Idle; }));
  tap(kStage + Vec2(800, 0));
  stepSeconds(3);
  EXPECT_EQ(cursor()->getWordID(), 2);
  tapNode(menuNode()->getHandleNode());
  ASSERT_TRUE(stepUntil([this] { return menuNode()->isHidden(); }));
  EXPECT_FALSE(scene->isFrozen());
  tap(kStage + Vec2(800, 0));
  EXPECT_EQ(cursor()->getWordID(), 3);
}

}  // namespace
}  // namespace ebrin
