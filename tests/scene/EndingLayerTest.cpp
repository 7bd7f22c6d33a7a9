// The ending screen: dimmed, the end picture centred, lineup above timeline,
// buttons calling what the reading scene installs.
#include "scene/NovelScene/EndingLayer.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

class EndingLayerTest : public testing::ScenePackageTest {};

TEST_F(EndingLayerTest, DimmedWithLineupAboveTimelineScaledToTheScreen) {
  director()->setFrameSize(engine::Size(1024, 768));
  engine::Scene* scene = runScene();
  EndingLayer* ending = EndingLayer::create();
  ASSERT_NE(ending, nullptr);
  scene->addChild(ending, 9);
  EXPECT_EQ(ending->getOpacity(), 128);
  EXPECT_EQ(ending->getColor(), engine::Color3B::black());

  engine::MenuItemImage* lineup = ending->getLineupButton();
  engine::MenuItemImage* timeline = ending->getTimelineButton();
  // The height over 640: 768 / 640 = 1.2, for the buttons as well as the end picture.
  EXPECT_FLOAT_EQ(lineup->getScale(), 1.2f);
  EXPECT_GT(lineup->getPositionY(), timeline->getPositionY());
  // One column around the screen's centre, 5 points apart (80 x 1.2 high each).
  EXPECT_FLOAT_EQ(lineup->getPositionY() - timeline->getPositionY(), 96 + 5);
  // A sum of 0 means that the positions are relative to the middle of the column: with 101 between
  // them, lineup is at 50.5 and timeline at -50.5.
  EXPECT_FLOAT_EQ(lineup->getPositionY() + timeline->getPositionY(), 0);

  engine::Sprite* end = nullptr;
  for (engine::Node* child : ending->getChildren()) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(child)) end = sprite;
  }
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->getLocalZOrder(), 0);
  EXPECT_EQ(end->getPosition(), Vec2(512, 384));
  EXPECT_FLOAT_EQ(end->getScale(), 1.2f);
}

TEST_F(EndingLayerTest, ButtonsCallTheInstalledHandlers) {
  engine::Scene* scene = runScene();
  EndingLayer* ending = EndingLayer::create();
  scene->addChild(ending, 9);
  int lineups = 0;
  int timelines = 0;
  // At scale 1 the buttons are 80 + 5 apart, so their centres lie 42.5 above and below the
  // screen's middle at 568, 320, and 42 hits them.
  tap(Vec2(568, 320 + 42));  // nothing installed yet: nothing happens
  ending->setOnLineupButton([&] { ++lineups; });
  ending->setOnTimelineButton([&] { ++timelines; });
  tap(Vec2(568, 320 + 42));
  tap(Vec2(568, 320 - 42));
  tap(Vec2(568, 320 - 42));
  // Lineup was tapped twice, but the first tap came before its handler was installed and is not
  // made up for later.
  EXPECT_EQ(lineups, 1);
  EXPECT_EQ(timelines, 2);
}

}  // namespace
}  // namespace ebrin
