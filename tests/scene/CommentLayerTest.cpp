// The flowing comments on their own: the bar's layout, where and how fast
// the comments run, the single lane's launches, the language list, and the
// restarts of a line change, a language switch and a finished download.
#include "scene/Comment/CommentLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/NotificationCenter.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/MenuItem.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/ScenePackage.h"
#include "support/CommentRecords.h"

namespace ebrin {
namespace {

using engine::Vec2;
using testing::bodiesOf;

class CommentLayerTest : public testing::ScenePackageTest {
 protected:
  // The overlay on a plain scene, in a frame of `size`.
  CommentLayer* open(engine::Size size = engine::Size(1136, 640)) {
    director()->setFrameSize(size);
    overlay = CommentLayer::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(overlay, 9);
    runScene(scene);
    return overlay;
  }

  engine::Label* label(std::size_t index) const {
    return static_cast<engine::Label*>(overlay->getShowingLabels()->getObjectAtIndex(index));
  }
  std::size_t flowing() const { return overlay->getShowingLabels()->count(); }
  std::vector<std::string> flowingTexts() const {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < flowing(); ++i) texts.push_back(label(i)->getString());
    return texts;
  }
  // Flow steps until a label is launched; how many it took (0: none within `limit`).
  int ticksToNextLaunch(int limit = 1000) {
    const std::size_t before = logged("new comment x:");
    for (int tick = 1; tick <= limit; ++tick) {
      overlay->timer(CommentLayer::kStepSeconds);
      if (logged("new comment x:") > before) return tick;
    }
    return 0;
  }

  CommentLayer* overlay = nullptr;
};

TEST_F(CommentLayerTest, TheBarRunsAlongTheTopWithTheButtonAtItsRightEnd) {
  for (engine::Size size : {engine::Size(1136, 640), engine::Size(1024, 768)}) {
    SCOPED_TRACE(size.width);
    open(size);
    const float s = size.height / 640;
    const float top = 0.99f * size.height + 6 * s;
    engine::MenuItemImage* button = overlay->getCommentButton();
    engine::MenuItemImage* straight = overlay->getStraightBar();
    engine::MenuItemImage* round = overlay->getRoundBar();
    EXPECT_EQ(button->getAnchorPoint(), Vec2(1, 1));
    EXPECT_EQ(button->getPosition(), Vec2(size.width, top));
    EXPECT_FLOAT_EQ(button->getScale(), s);
    const float bx = (size.width - 2 * s * button->getContentSize().width) / 960;
    EXPECT_FLOAT_EQ(straight->getScaleX(), bx);
    EXPECT_FLOAT_EQ(straight->getScaleY(), s);
    // Each piece's right edge meets the next one's left edge; the round end reaches the left edge of the screen.
    EXPECT_FLOAT_EQ(straight->getBoundingBox().getMaxX(), button->getBoundingBox().getMinX());
    EXPECT_FLOAT_EQ(round->getBoundingBox().getMaxX(), straight->getBoundingBox().getMinX());
    EXPECT_NEAR(round->getBoundingBox().getMinX(), 0, 1e-3);
    EXPECT_FLOAT_EQ(round->getPositionY(), top);
    // The text is clipped to the straight bar and drawn over it.
    EXPECT_EQ(overlay->getClippingNode()->getStencil(), straight);
    EXPECT_FLOAT_EQ(overlay->getClippingNode()->getAlphaThreshold(), 0.5f);
    EXPECT_EQ(overlay->getClippingNode()->getLocalZOrder(), 1);
    EXPECT_TRUE(logs().contains("CommentLayer Created"));
  }
}

TEST_F(CommentLayerTest, ACommentStartsBeyondTheRightEdgeAndCrossesAtTwoHundredPointsASecond) {
  testing::storeComments({{5, "0", "first"}, {5, "2", "second"}});
  open(engine::Size(960, 640));
  overlay->fetchCurrentComment(5);
  EXPECT_EQ(overlay->getNextLaunchPosition(), 1360);

  // The first flow step launches the line's first comment at the launch point.
  ASSERT_EQ(ticksToNextLaunch(), 1);
  engine::Label* first = label(0);
  EXPECT_EQ(first->getString(), "first");
  EXPECT_EQ(first->getPosition(), Vec2(1360, 597));
  EXPECT_EQ(first->getAnchorPoint(), Vec2(0, 0.5f));
  EXPECT_FLOAT_EQ(first->getScale(), 2);
  EXPECT_FLOAT_EQ(first->getSystemFontSize(), 25);
  EXPECT_EQ(first->getColor(), engine::Color3B::black());
  EXPECT_EQ(first->getParent(), overlay->getClippingNode());
  const float w = first->getBoundingBox().size.width;
  EXPECT_GT(w, 0);
  EXPECT_TRUE(logs().contains("new comment x:1360.000000, y:597.000000"));
  EXPECT_TRUE(logs().contains("comment: first, ContentSize.width: "));
  char timing[96];
  std::snprintf(timing, sizeof timing, "time: %f, path:%f", (1360 + w) / 200, -(1360 + w));
  EXPECT_TRUE(logs().contains(timing)) << timing;
  EXPECT_DOUBLE_EQ(overlay->getNextLaunchPosition(), 1360 + w);

  // The successor waits until the tracked tail, less one step, is at most the launch point.
  const int wait = ticksToNextLaunch();
  EXPECT_EQ(wait, static_cast<int>(std::ceil(w / 20)));
  EXPECT_EQ(label(1)->getString(), "second");
  EXPECT_EQ(label(1)->getPosition(), Vec2(1360, 597));

  // On the clock: 200 points a second, and gone once its right edge has reached x = 0.
  overlay->fetchCurrentComment(5);
  stepSeconds(0.1);
  ASSERT_EQ(flowing(), 1u);
  ObjPtr<engine::Label> flying(label(0));
  const float startX = flying->getPositionX();
  stepSeconds(1);
  EXPECT_NEAR(startX - flying->getPositionX(), 200, 4);
  stepSeconds((1360 + w) / 200);
  EXPECT_EQ(flying->getParent(), nullptr);
  EXPECT_NEAR(flying->getBoundingBox().getMaxX(), 0, 1e-2);
  for (std::size_t i = 0; i < flowing(); ++i) EXPECT_GT(label(i)->getBoundingBox().getMaxX(), 0);
}

TEST_F(CommentLayerTest, ALineWithOneCommentShowsItAgainRightBehindItself) {
  testing::storeComments({{3, "0", "only me"}});
  open();
  overlay->fetchCurrentComment(3);
  ASSERT_TRUE(stepUntil([this] { return flowing() == 2; }));
  ASSERT_EQ(flowingTexts(), (std::vector<std::string>{"only me", "only me"}));
  EXPECT_EQ(overlay->getCycleIndex(), 0);
  // Right behind it, not over it: the gap is less than one step's travel (a
  // label's first frame of movement comes after the step that launched it).
  stepFrames(1);
  const float tail = label(0)->getBoundingBox().getMaxX();
  const float head = label(1)->getBoundingBox().getMinX();
  EXPECT_GE(head, tail - 4);
  EXPECT_LT(head - tail, 20 + 4);
}

TEST_F(CommentLayerTest, TheLanguageListHoldsTheReadersLanguageWhileTheUniversalFlagIsOff) {
  struct Case {
    bool universal;
    Lang reader;
    std::vector<std::string> flows;
  };
  const Case cases[] = {
      {true, Lang::English, {"en one", "ja one", "en two"}},
      {false, Lang::English, {"en one", "en two"}},
      {false, Lang::Japanese, {"ja one"}},
      {false, Lang::Korean, {}},  // the line has comments, none in Korean: nothing flows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.flows));
    Babel::getInstance()->setLanguage(c.reader);
    ConfigCenter::getInstance()->setUniversalCommentEnabled(c.universal);
    testing::storeComments({{4, "0", "en one"}, {4, "2", "ja one"}, {4, " 0", "en two"}, {5, "0", "elsewhere"}});
    open();
    overlay->fetchCurrentComment(4);
    EXPECT_EQ(overlay->isUniversal(), c.universal);
    EXPECT_EQ(bodiesOf(overlay->getCommentsInUse()), c.flows);
    std::vector<std::string> launched;
    for (std::size_t i = 0; i < c.flows.size(); ++i) {
      if (ticksToNextLaunch() == 0) break;
      launched.push_back(label(flowing() - 1)->getString());
    }
    EXPECT_EQ(launched, c.flows);
    if (c.flows.empty()) {
      EXPECT_EQ(flowing(), 0u);
    }
  }
}

TEST_F(CommentLayerTest, AnotherLineClearsTheLaneAndStartsWithItsFirstComment) {
  testing::storeComments({{2, "0", "old a"}, {2, "0", "old b"}, {3, "0", "new a"}, {3, "0", "new b"}});
  open();
  overlay->fetchCurrentComment(2);
  ticksToNextLaunch();
  ticksToNextLaunch();
  ASSERT_EQ(flowing(), 2u);

  overlay->fetchCurrentComment(3);
  EXPECT_EQ(flowing(), 0u);
  EXPECT_TRUE(overlay->getClippingNode()->getChildren().empty());
  EXPECT_EQ(overlay->getCurrentWordId(), 3);
  EXPECT_EQ(ticksToNextLaunch(), 1);
  EXPECT_EQ(label(0)->getString(), "new a");
  EXPECT_FLOAT_EQ(label(0)->getPositionX(), 1136 + 400);
}

TEST_F(CommentLayerTest, TurningTheUniversalFlagOffKeepsToTheCurrentLine) {
  testing::storeComments({{2, "0", "earlier line"}, {3, "2", "ja"}, {3, "0", "en"}});
  open();
  overlay->fetchCurrentComment(2);
  overlay->fetchCurrentComment(3);
  ticksToNextLaunch();
  ConfigCenter::getInstance()->setUniversalCommentEnabled(false);
  overlay->changeUniversalState();
  EXPECT_FALSE(overlay->isUniversal());
  EXPECT_EQ(bodiesOf(overlay->getLanguageComments()), (std::vector<std::string>{"en"}));
  EXPECT_EQ(overlay->getCycleIndex(), 0);
  // The label in flight goes on; the next launch is the first of the list now in use.
  EXPECT_EQ(flowingTexts(), (std::vector<std::string>{"ja"}));
  ASSERT_GT(ticksToNextLaunch(), 0);
  EXPECT_EQ(flowingTexts(), (std::vector<std::string>{"ja", "en"}));
}

TEST_F(CommentLayerTest, AFinishedDownloadRestartsTheCursorsLineFromItsFirstComment) {
  testing::storeComments({{2, "0", "before a"}, {2, "0", "before b"}});
  open();
  // The cursor of the scene package starts at word 1; a line shown holds it at 2.
  ScriptDataManager::getInstance()->setCursor(1, 2);
  overlay->fetchCurrentComment(2);
  ticksToNextLaunch();
  ticksToNextLaunch();
  ASSERT_EQ(overlay->getCycleIndex(), 0);  // wrapped after two

  testing::storeComments({{2, "0", "after a"}, {2, "0", "after b"}, {2, "0", "after c"}});
  engine::NotificationCenter::getInstance()->postNotification(CommentManager::kDownloadFinished);
  EXPECT_EQ(flowing(), 0u);
  EXPECT_EQ(bodiesOf(overlay->getComments()), (std::vector<std::string>{"after a", "after b", "after c"}));
  EXPECT_EQ(ticksToNextLaunch(), 1);
  EXPECT_EQ(label(0)->getString(), "after a");
}

TEST_F(CommentLayerTest, HiddenTheFlowGoesOn) {
  testing::storeComments({{2, "0", "still moving"}});
  open();
  overlay->fetchCurrentComment(2);
  stepSeconds(0.1);
  ASSERT_EQ(flowing(), 1u);
  const float x = label(0)->getPositionX();
  overlay->setVisible(false);
  stepSeconds(1);
  EXPECT_NEAR(x - label(0)->getPositionX(), 200, 4);
}

}  // namespace
}  // namespace ebrin
