// The vertical scroll layer in drawn runs: where content starts, the glide
// after a flick (5 % friction per frame), the spring-back beyond either
// limit, and short content that stays top-aligned.
#include "view/VerticalScrollLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/testing/DrawnEngineTest.h"

namespace ebrin {
namespace {

using engine::Vec2;

class VerticalScrollLayerTest : public engine::testing::DrawnEngineTest {
 protected:
  VerticalScrollLayer* show(float contentHeight) {
    engine::Scene* scene = runScene();
    engine::Node* content = engine::Node::create();
    content->setContentSize(engine::Size(448, contentHeight));
    VerticalScrollLayer* layer = VerticalScrollLayer::create(content);
    scene->addChild(layer);
    stepFrames(1);
    return layer;
  }

  // Steps until nothing is left to draw; the offsets of the frames on the way.
  std::vector<float> settle(VerticalScrollLayer* layer) {
    std::vector<float> offsets;
    for (int frame = 0; frame < 600 && engine::Director::isFrameDirty(); ++frame) {
      stepFrames(1);
      offsets.push_back(layer->getOffset());
    }
    EXPECT_FALSE(engine::Director::isFrameDirty()) << "still moving after 600 frames";
    return offsets;
  }
};

TEST_F(VerticalScrollLayerTest, TheTopOfTheContentStartsAtTheTopOfTheScreen) {
  VerticalScrollLayer* layer = show(1000);
  EXPECT_FLOAT_EQ(layer->getOffset(), -360);
  EXPECT_EQ(layer->getContent()->getPosition(), Vec2(0, -360));
  EXPECT_EQ(layer->getContentSize(), engine::Size(448, 640));
  EXPECT_FLOAT_EQ(layer->lowestOffset(), -360);
  EXPECT_FLOAT_EQ(layer->highestOffset(), 0);
}

TEST_F(VerticalScrollLayerTest, AFlickGlidesOnLosingAFifthOfItsSpeedEveryFourFrames) {
  VerticalScrollLayer* layer = show(1000);
  // Up by 20 points a frame; the last movement is the glide's speed.
  drag(Vec2(200, 100), Vec2(200, 300), 10.0 / 60);
  EXPECT_FLOAT_EQ(layer->getOffset(), -160);
  EXPECT_FLOAT_EQ(layer->getInertia().getSpeed(), 20);
  stepFrames(1);
  EXPECT_FLOAT_EQ(layer->getOffset(), -141);  // 20 × 0.95
  stepFrames(1);
  EXPECT_FLOAT_EQ(layer->getOffset(), -141 + 18.05f);
  const std::vector<float> rest = settle(layer);
  // 20 / 0.05 = 400 points in all, which the top limit cuts short at 0.
  EXPECT_FLOAT_EQ(layer->getOffset(), 0);
  for (float offset : rest) EXPECT_LE(offset, 30);
}

TEST_F(VerticalScrollLayerTest, PulledBeyondALimitItSpringsBackAndRestsExactlyOnIt) {
  struct Case {
    float start;  // where the content is left, 100 past a limit
    float limit;
    std::vector<float> firstFrames;
  };
  const Case cases[] = {
      // Below the lowest offset: e = −100, steps of −floor(e × 0.2) = 20, 16, 13, 11 …
      {-460, -360, {-440, -424, -411, -400}},
      // Above the highest: e = 100, steps of −ceil(e × 0.2) = −20, −16, −13, −11 …
      {100, 0, {80, 64, 51, 40}},
  };
  for (const Case& c : cases) {
    VerticalScrollLayer* layer = show(1000);
    layer->moveAbs(c.start);
    const std::vector<float> frames = settle(layer);
    ASSERT_GT(frames.size(), c.firstFrames.size());
    for (std::size_t i = 0; i < c.firstFrames.size(); ++i) EXPECT_FLOAT_EQ(frames[i], c.firstFrames[i]) << i;
    EXPECT_EQ(layer->getOffset(), c.limit);
    EXPECT_EQ(layer->getContent()->getPosition().y, c.limit);
  }
}

TEST_F(VerticalScrollLayerTest, ShortContentStaysTopAlignedAfterAnyDrag) {
  VerticalScrollLayer* layer = show(300);
  EXPECT_FLOAT_EQ(layer->getOffset(), 340);
  for (float dy : {150.f, -150.f, 20.f}) {
    drag(Vec2(200, 300), Vec2(200, 300 + dy), 0.2);
    EXPECT_NE(layer->getOffset(), 340);
    settle(layer);
    EXPECT_EQ(layer->getOffset(), 340) << dy;
  }
}

TEST_F(VerticalScrollLayerTest, ATouchOutsideTheLayerIsNotItsToMove) {
  VerticalScrollLayer* layer = show(1000);
  drag(Vec2(600, 100), Vec2(600, 300), 0.2);  // right of its 448 points
  EXPECT_FLOAT_EQ(layer->getOffset(), -360);
  EXPECT_FALSE(layer->isDragging());
}

}  // namespace
}  // namespace ebrin
