// The reading scene's comforts over the test novel (tests/fixtures/scene): a
// click during a line's entrance, the setting that completes the line,
// skipping read lines, going back across a choice, the hidden window, the
// menu and a covering screen by key, and the wheel.
#include "scene/NovelScene/NovelScene.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/input/EventDispatcher.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/testing/DrawnEngineTest.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/AllCommentLayer.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/LogScene/LogScene.h"
#include "scene/CommonUI/CommonMenu.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/ObjectLayer.h"
#include "scene/NovelScene/ReadLines.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/WordLayer.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/ScenePackage.h"
#include "view/CheckButton.h"
#include "view/Slider.h"
#include "view/VerticalScrollLayer.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Clear of the choice buttons, the share buttons and the comment bar.
const Vec2 kStage(100, 500);

class NovelSceneComfortsTest : public engine::testing::Drawn<testing::ScenePackageTest> {
 protected:
  void open() {
    scene = NovelScene::create();
    runScene(scene);
  }
  void finishLine() { ASSERT_TRUE(stepUntil([this] { return !scene->isLineEntering(); })); }
  void advance() {
    finishLine();
    tap(kStage);
  }
  // A click of the mouse, where a finger's tap would be.
  void click(const Vec2& point) {
    engine::EventDispatcher* dispatcher = director()->getEventDispatcher();
    dispatcher->dispatchTouchBegan(0, point, engine::PointerKind::Mouse);
    stepFrames(1);
    dispatcher->dispatchTouchEnded(0, point);
    stepFrames(1);
  }
  bool press(engine::KeyCode code, engine::KeyModifiers modifiers = {}) {
    return director()->getEventDispatcher()->dispatchKeyPressed(engine::KeyEvent{code, modifiers, false});
  }
  void release(engine::KeyCode code) {
    director()->getEventDispatcher()->dispatchKeyReleased(engine::KeyEvent{code, {}, false});
  }
  void wheel(float dy, bool shift = false) {
    engine::KeyModifiers modifiers;
    modifiers.shift = shift;
    director()->getEventDispatcher()->dispatchMouseScrolled(engine::MouseScroll{dy, kStage, modifiers});
  }
  void choose(const std::string& label) {
    ASSERT_NE(scene->getSelectLayer(), nullptr);
    for (engine::Node* item : scene->getSelectLayer()->getMenu()->getChildren()) {
      for (engine::Node* child : item->getChildren()) {
        auto* shown = dynamic_cast<engine::Label*>(child);
        if (shown != nullptr && shown->getString() == label) {
          tap(item->convertToWorldSpace(Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2)));
          stepSeconds(1.7);
          return;
        }
      }
    }
    FAIL() << "no option " << label;
  }
  // The line whose text is on screen, once it has entered.
  std::string shown() {
    finishLine();
    return scene->getWordLayer()->getText();
  }
  int word() const { return ScriptDataManager::getInstance()->getWordID(); }
  int loveOf(const std::string& name) const {
    const auto& loves = ScenarioLuaEngine::getInstance()->getLoves();
    const auto found = loves.find(name);
    return found == loves.end() ? 0 : found->second;
  }

  NovelScene* scene = nullptr;
};

TEST_F(NovelSceneComfortsTest, AClickDuringTheEntranceAdvancesOnceTheLineHasEnteredAFingersTouchDoesNot) {
  open();
  ASSERT_TRUE(scene->isLineEntering());
  tap(kStage);  // a finger: the line's entrance holds every touch, as on a phone
  finishLine();
  stepFrames(2);
  EXPECT_EQ(word(), 2);
  advance();  // "Hello, ●●." enters
  click(kStage);
  EXPECT_EQ(word(), 3) << "the click waits for the line";
  finishLine();
  stepFrames(1);
  EXPECT_EQ(word(), 4);
  EXPECT_EQ(shown(), "Before after.");
  // A key that stands for a tap does the same: the first advances, the next
  // two come while the new line enters and make one advance after it.
  EXPECT_TRUE(press(engine::KeyCode::Space));
  EXPECT_TRUE(scene->isLineEntering());
  EXPECT_TRUE(press(engine::KeyCode::Return));
  EXPECT_TRUE(press(engine::KeyCode::PageDown));
  EXPECT_EQ(word(), 5);
  finishLine();
  stepSeconds(1);
  EXPECT_EQ(word(), 6);
  EXPECT_EQ(shown(), "Share this.");
}

TEST_F(NovelSceneComfortsTest, WithTheSettingOnAClickShowsTheRestOfTheLineAndItsStageAtOnce) {
  ConfigCenter::getInstance()->setTapCompletesLine(true);
  open();
  advance();
  advance();  // "Before <1.5 s fade to sad> after."
  stepFrames(2);
  ASSERT_EQ(scene->getWordLayer()->getText(), "Before ");
  click(kStage);
  EXPECT_FALSE(scene->isLineEntering());
  EXPECT_EQ(scene->getWordLayer()->getText(), "Before after.");
  ObjectLayer* ann = scene->getImageLayer()->getLayer("ann");
  EXPECT_EQ(ann->getCurrentKey(), "sad");
  for (engine::Node* picture : ann->getCurrentLayer()->getChildren()) EXPECT_EQ(picture->getOpacity(), 255);
  EXPECT_EQ(word(), 4);
  click(kStage);  // the next one advances
  EXPECT_EQ(word(), 5);
  // A finger's tap completes the line too, with the setting on (off, it does nothing).
  ASSERT_TRUE(scene->rollBack());  // "Before … after." enters again
  stepFrames(2);
  ASSERT_TRUE(scene->isLineEntering());
  tap(kStage);
  EXPECT_FALSE(scene->isLineEntering());
  EXPECT_EQ(scene->getWordLayer()->getText(), "Before after.");
  EXPECT_EQ(word(), 4);
}

TEST_F(NovelSceneComfortsTest, HoldingCtrlGoesQuicklyThroughReadLinesAndStopsAtTheFirstUnreadOne) {
  open();
  for (int i = 0; i < 3; ++i) advance();  // lines 1 to 4 read
  finishLine();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(scene->rollBack());
  ASSERT_EQ(shown(), "First line.");
  EXPECT_TRUE(press(engine::KeyCode::LeftCtrl));
  EXPECT_TRUE(scene->isSkipping());
  stepSeconds(0.5);
  EXPECT_EQ(scene->getWordLayer()->getText(), "Share this.") << "four read lines in half a second";
  stepSeconds(2);
  EXPECT_EQ(word(), 6) << "and the first unread one stays";
  release(engine::KeyCode::LeftCtrl);
  EXPECT_FALSE(scene->isSkipping());
  EXPECT_EQ(ReadLines::getInstance()->toText(), "<read s=\"1\" from=\"1\" to=\"5\"/>\n");
  EXPECT_EQ(ConfigCenter::getInstance()->getReadLines(), ReadLines::getInstance()->toText());
}

TEST_F(NovelSceneComfortsTest, TheMenusSkipStopsAtAChoiceAndItsToggleGoesOff) {
  open();
  for (int i = 0; i < 6; ++i) advance();
  ASSERT_TRUE(scene->isSelecting());
  while (scene->rollBack()) {
  }
  ASSERT_EQ(shown(), "First line.");
  EXPECT_FALSE(scene->isSelecting());
  // The toggle as the menu's handler sets it, and where it shows.
  auto* toggle = static_cast<CheckButton*>([this]() -> engine::Node* {
    for (engine::Node* child : scene->getMenuNode()->getPanelNode()->getChildren())
      if (auto* list = dynamic_cast<VerticalScrollLayer*>(child)) return list->getContent()->getChildren().at(3);
    return nullptr;
  }());
  ASSERT_NE(toggle, nullptr);
  toggle->setChecked(true);
  EXPECT_TRUE(scene->isSkipMode());
  ASSERT_TRUE(stepUntil([this] { return scene->isSelecting(); }));
  stepFrames(4);
  EXPECT_FALSE(scene->isSkipMode());
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(scene->isSkipping());
}

TEST_F(NovelSceneComfortsTest, GoingBackAcrossAChoiceRestoresTheLinesStageMusicAndLovesForAnotherChoice) {
  open();
  for (int i = 0; i < 6; ++i) advance();
  choose("To scenario two");
  advance();
  ASSERT_EQ(shown(), "Two, second line.");
  ASSERT_EQ(AudioEngine::getInstance()->currentBGM(), "asset/sound/bgm/night.wav");
  ASSERT_EQ(scene->getImageLayer()->getLayer("bg_room")->getCurrentKey(), "night");

  // Three lines back: scenario two's first, then past the choice to the line without text, then "Share this.".
  EXPECT_TRUE(press(engine::KeyCode::PageUp));
  EXPECT_EQ(shown(), "Scenario two.");
  wheel(1, true);
  EXPECT_EQ(ScriptDataManager::getInstance()->getScenarioID(), 1);
  EXPECT_EQ(word(), 7);
  EXPECT_FALSE(scene->isSelecting());
  ASSERT_TRUE(scene->rollBack());
  EXPECT_EQ(shown(), "Share this.");
  EXPECT_EQ(AudioEngine::getInstance()->currentBGM(), "asset/sound/bgm/theme.wav");
  EXPECT_EQ(scene->getImageLayer()->getLayer("bg_room")->getCurrentKey(), "day");
  EXPECT_EQ(loveOf("Ann"), 1);
  EXPECT_TRUE(logs().contains("restored (1, 5): stage [ann:sad bg_room:day] music [asset/sound/bgm/theme.wav] "
                              "loves [Ann=1]"));
  // The resume snapshot follows; the backlog lost the lines gone back over.
  EXPECT_NE(ConfigCenter::getInstance()->getAutoSave().find("<NovelScene scenarioID=\"1\" wordID=\"5\"/>"),
            std::string::npos);
  EXPECT_EQ(scene->getHistory().back().text, "Share this.");
  EXPECT_EQ(scene->getHistory().size(), 5u);

  // The other option now: another route.
  advance();
  advance();
  ASSERT_TRUE(scene->isSelecting());
  choose("To scenario three");
  EXPECT_EQ(shown(), "Scenario three.");
  EXPECT_EQ(loveOf("Ann"), 5);
}

TEST_F(NovelSceneComfortsTest, HHidesTheWindowAndTheCommentsUntilTheNextInputWhichDoesNothingElse) {
  open();
  finishLine();
  EXPECT_TRUE(press(engine::KeyCode::H));
  EXPECT_FALSE(scene->getWordLayer()->isVisible());
  EXPECT_FALSE(scene->getCommentLayer()->isVisible());
  tap(kStage);
  EXPECT_TRUE(scene->getWordLayer()->isVisible());
  EXPECT_TRUE(scene->getCommentLayer()->isVisible());
  EXPECT_EQ(word(), 2);
  // Hidden comments stay hidden.
  scene->getCommentLayer()->setVisible(false);
  press(engine::KeyCode::H);
  press(engine::KeyCode::Space);
  EXPECT_TRUE(scene->getWordLayer()->isVisible());
  EXPECT_FALSE(scene->getCommentLayer()->isVisible());
  EXPECT_EQ(word(), 2);
}

TEST_F(NovelSceneComfortsTest, EscapeClosesTheTopmostCoveringScreenElseOpensAndClosesTheMenu) {
  open();
  finishLine();
  EXPECT_TRUE(press(engine::KeyCode::Escape));
  EXPECT_TRUE(scene->isFrozen());
  ASSERT_TRUE(stepUntil([this] { return scene->getMenuNode()->getMotion() == Slider::Motion::Idle; }));
  EXPECT_FLOAT_EQ(scene->getMenuNode()->nowXPercent(), 1);
  press(engine::KeyCode::Escape);
  ASSERT_TRUE(stepUntil([this] { return scene->getMenuNode()->isHidden(); }));
  EXPECT_FALSE(scene->isFrozen());

  // The comment list over the scene: Escape closes it, and the scene takes touches again.
  scene->freeze(true);
  engine::RefPtr<AllCommentLayer> list(AllCommentLayer::create());
  scene->addChild(list.get(), 100);
  stepFrames(1);
  press(engine::KeyCode::Escape);
  stepFrames(1);
  EXPECT_EQ(list->getParent(), nullptr);
  EXPECT_TRUE(scene->getMenuNode()->isHidden());
}

TEST_F(NovelSceneComfortsTest, TheWheelDownTapsTheStageAndUpOpensTheBacklogWhichEscapeCloses) {
  open();
  finishLine();
  wheel(-1);
  EXPECT_EQ(word(), 3);
  finishLine();
  wheel(1);
  EXPECT_EQ(word(), 3);
  EXPECT_TRUE(scene->isFrozen());
  const auto backlog = [this]() -> engine::Node* {
    for (engine::Node* child : scene->getChildren())
      if (dynamic_cast<LogScene*>(child) != nullptr) return child;
    return nullptr;
  };
  ASSERT_NE(backlog(), nullptr);
  EXPECT_EQ(backlog()->getLocalZOrder(), 100);
  wheel(1);  // a second turn opens no second backlog
  int open = 0;
  for (engine::Node* child : scene->getChildren()) open += dynamic_cast<LogScene*>(child) != nullptr;
  EXPECT_EQ(open, 1);
  press(engine::KeyCode::Escape);
  EXPECT_EQ(backlog(), nullptr);
  EXPECT_FALSE(scene->isFrozen());
  wheel(-1);
  EXPECT_EQ(word(), 4);
}

}  // namespace
}  // namespace ebrin
