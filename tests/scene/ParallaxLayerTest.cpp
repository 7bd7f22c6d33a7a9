#include "scene/NovelScene/ParallaxLayer.h"

#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;

// With the stage's parameters on a 640-high screen (limits 5 and -1, slide
// factor 640 / 10 / 6), an amount a moves by (a - 2) x 640 / 60 x 2.5 per
// unit change of the smoothed tilt.
class ParallaxLayerTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    engine::Scene* scene = runScene();
    layer_ = ParallaxLayer::create();
    layer_->setSlideAmount(64, 5, -1);
    layer_->setParallaxEnabled(true);
    scene->addChild(layer_);
  }

  // A child whose amount is `amount`: an object layer, or a plain node whose z-order counts.
  engine::Node* child(float amount, bool object = true) {
    engine::Node* node = nullptr;
    if (object) {
      ObjectLayer* layer = ObjectLayer::create();
      layer->setParallaxAmountImpl(amount);
      node = layer;
      layer_->addChild(node);
    } else {
      node = engine::Node::create();
      layer_->addChild(node, static_cast<int>(amount));
    }
    node->setPosition(100, 50);
    return node;
  }

  static float perUnit(float amount) { return (amount - 2) * (64.0f / 6) * 2.5f; }

  ParallaxLayer* layer_ = nullptr;
};

TEST_F(ParallaxLayerTest, EachChildSlidesByItsClampedAmount) {
  struct Case {
    float amount;
    bool object;
    float shiftPerUnit;
  } cases[] = {
      {5, true, perUnit(5)},   // 0.125 x H
      {9, true, perUnit(5)},   // clamped to the first limit
      {2, true, 0},            // the middle never moves
      {0, true, perUnit(0)},   // -H / 12
      {-4, true, perUnit(-1)}, // clamped to the second limit
      {3, false, perUnit(3)},  // a plain node by its z-order
  };
  std::vector<engine::Node*> children;
  for (const Case& c : cases) children.push_back(child(c.amount, c.object));
  EXPECT_FLOAT_EQ(perUnit(5), 80);
  EXPECT_NEAR(perUnit(0), -640.0f / 12, 1e-4);

  tilt(0);  // the first reading moves nothing
  for (engine::Node* node : children) EXPECT_EQ(node->getPosition(), engine::Vec2(100, 50));

  tilt(1);  // the smoothed tilt moves by 1/5
  for (std::size_t i = 0; i < children.size(); ++i) {
    EXPECT_NEAR(children[i]->getPositionX(), 100 + cases[i].shiftPerUnit * 0.2f, 1e-3) << cases[i].amount;
    EXPECT_FLOAT_EQ(children[i]->getPositionY(), 50);
  }
}

TEST_F(ParallaxLayerTest, AConstantTiltMovesDuringFiveReadingsThenRests) {
  engine::Node* near = child(5);
  tilt(0);
  std::vector<float> positions;
  for (int i = 0; i < 7; ++i) {
    tilt(1);
    positions.push_back(near->getPositionX());
  }
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(positions[i], 100 + 16.0f * (i + 1), 1e-3) << i;
  EXPECT_FLOAT_EQ(positions[5], positions[4]);
  EXPECT_FLOAT_EQ(positions[6], positions[4]);

  // Tilting back returns the child to where it started.
  for (int i = 0; i < 5; ++i) tilt(0);
  EXPECT_NEAR(near->getPositionX(), 100, 1e-3);
}

TEST_F(ParallaxLayerTest, ReadingsWhileDisabledChangeNeitherChildrenNorSamples) {
  engine::Node* near = child(5);
  tilt(0);
  layer_->setParallaxEnabled(false);
  for (int i = 0; i < 5; ++i) tilt(1);
  EXPECT_FLOAT_EQ(near->getPositionX(), 100);

  // Had the ring taken those readings, it would hold only 1s and nothing would move.
  layer_->setParallaxEnabled(true);
  tilt(1);
  EXPECT_NEAR(near->getPositionX(), 116, 1e-3);
}

TEST_F(ParallaxLayerTest, ThePlainLayerSlidesTenPointsOverTenAmountsByDefault) {
  ParallaxLayer* plain = ParallaxLayer::create();
  EXPECT_FLOAT_EQ(plain->getLimitFirst(), 9);
  EXPECT_FLOAT_EQ(plain->getLimitSecond(), -1);
  EXPECT_FLOAT_EQ(plain->getSlideFactor(), 1);
  EXPECT_TRUE(plain->isAccelerometerEnabled());
  tilt(0.5);  // a layer without children takes readings too
}

}  // namespace
}  // namespace ebrin
