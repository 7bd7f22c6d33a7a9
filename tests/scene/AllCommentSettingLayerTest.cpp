// The language switch at the foot of the comment list: where the knob rests
// for each state, which touches flip it, and that a flip waits for the knob.
#include "scene/Comment/AllCommentSettingLayer.h"

#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/AllCommentLayer.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

class AllCommentSettingLayerTest : public testing::ScenePackageTest {
 protected:
  // The list screen on a plain scene, and its footer.
  AllCommentSettingLayer* open() {
    screen = AllCommentLayer::create();
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(screen);
    runScene(scene);
    return screen->getFooter();
  }

  AllCommentLayer* screen = nullptr;
};

TEST_F(AllCommentSettingLayerTest, TheKnobRestsOnTheSideOfTheStoredChoice) {
  for (bool universal : {true, false}) {
    ConfigCenter::getInstance()->setUniversalCommentEnabled(universal);
    AllCommentSettingLayer* footer = open();
    EXPECT_EQ(footer->isUniversal(), universal);
    EXPECT_EQ(footer->getFooterPicture()->getAnchorPoint(), Vec2(0.5f, 0));
    EXPECT_EQ(footer->getFooterPicture()->getPosition(), Vec2(568, 0));
    // Footer picture 1136 x 100: a tenth of its width to either side of the middle, 37 up.
    EXPECT_EQ(footer->getKnob()->getPosition(), Vec2(universal ? 681.6f : 454.4f, 37));
  }
}

TEST_F(AllCommentSettingLayerTest, OnlyTheMiddleBandFlipsAndOnlyOnceTheKnobHasStopped) {
  AllCommentSettingLayer* footer = open();
  ASSERT_TRUE(footer->isUniversal());
  // Outside the band (0.3 to 0.7 of the width), and above the footer: nothing changes.
  for (Vec2 at : {Vec2(300, 40), Vec2(800, 40), Vec2(568, 120)}) {
    tap(at);
    EXPECT_TRUE(footer->isUniversal()) << at.x << ", " << at.y;
  }
  EXPECT_TRUE(ConfigCenter::getInstance()->isUniversalCommentEnabled());

  // Two taps in quick succession flip once.
  tap(Vec2(568, 40));
  tap(Vec2(568, 40));
  EXPECT_FALSE(footer->isUniversal());
  EXPECT_FALSE(screen->isUniversal());
  EXPECT_FALSE(footer->isReady());
  EXPECT_FALSE(ConfigCenter::getInstance()->isUniversalCommentEnabled());
  stepSeconds(AllCommentSettingLayer::kKnobSeconds);
  EXPECT_TRUE(footer->isReady());
  EXPECT_EQ(footer->getKnob()->getPosition(), footer->knobPosition(false));

  tap(Vec2(400, 10));
  EXPECT_TRUE(footer->isUniversal());
  EXPECT_TRUE(screen->isUniversal());
}

// On a 4:3 screen the footer, scaled by the height, is wider than the screen
// and centred on it: its band is the middle of the picture, wherever the
// picture starts, so the knob can be tapped back and forth on either side.
TEST_F(AllCommentSettingLayerTest, OnAFourToThreeScreenTheKnobFlipsBothWays) {
  director()->setFrameSize(engine::Size(1024, 768));
  AllCommentSettingLayer* footer = open();
  ASSERT_TRUE(footer->isUniversal());
  for (bool universal : {false, true, false}) {
    tap(footer->getKnob()->getPosition());
    EXPECT_EQ(footer->isUniversal(), universal);
    stepSeconds(AllCommentSettingLayer::kKnobSeconds);
    ASSERT_TRUE(footer->isReady());
  }
  // The picture runs from -169.6 to 1193.6: its middle band is 239.36 to 784.64.
  for (const float x : {230.f, 795.f}) {
    tap(Vec2(x, 40));
    EXPECT_FALSE(footer->isUniversal()) << x;
  }
}

}  // namespace
}  // namespace ebrin
