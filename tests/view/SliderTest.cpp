// The slide-out panel in drawn runs: taps and drags on its handle, the
// ease-out animation frame by frame (the frame stays dirty while it moves),
// and the touches an open panel keeps from what lies below.
#include "view/Slider.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/render/LayerColor.h"
#include "engine/testing/DrawnEngineTest.h"
#include "support/TouchCountingLayer.h"

namespace ebrin {
namespace {

using engine::Vec2;

using Below = testing::TouchCountingLayer;

class SliderTest : public engine::testing::DrawnEngineTest {
 protected:
  static constexpr float kWidth = 448;

  void SetUp() override {
    engine::testing::DrawnEngineTest::SetUp();
    scene = runScene();
    below = Below::create();
    scene->addChild(below, 0);
    engine::Node* panel = engine::LayerColor::create(engine::Color4B(250, 240, 220, 255), kWidth, 640);
    engine::Node* handle = engine::LayerColor::create(engine::Color4B(230, 110, 90, 255), 64, 112);
    slider = Slider::create(panel, handle, 0.99f, 10);
    slider->setOnAppearHandler([this] { events.push_back("appear"); });
    slider->setOnHiddenHandler([this] { events.push_back("hidden"); });
    scene->addChild(slider, 10);
    stepFrames(1);
  }

  // A point on the handle wherever the panel is.
  Vec2 onHandle() const { return slider->getHandleNode()->getPosition() + Vec2(30, 50); }

  // Steps until the animation ends; the offsets of the frames on the way,
  // each frame in motion checked to leave the next one to be drawn.
  std::vector<float> animate() {
    std::vector<float> offsets;
    for (int frame = 0; frame < 200 && slider->getMotion() != Slider::Motion::Idle; ++frame) {
      stepFrames(1);
      offsets.push_back(slider->getOffset());
      if (slider->getMotion() != Slider::Motion::Idle) {
        EXPECT_TRUE(engine::Director::isFrameDirty()) << "frame " << frame;
      }
    }
    return offsets;
  }

  engine::Scene* scene = nullptr;
  Below* below = nullptr;
  Slider* slider = nullptr;
  std::vector<std::string> events;
};

TEST_F(SliderTest, StartsClosedWithTheHandleAtTheLeftEdge) {
  EXPECT_FLOAT_EQ(slider->getOffset(), 0);
  EXPECT_TRUE(slider->isHidden());
  EXPECT_EQ(slider->getPanelNode()->getPosition(), Vec2(-kWidth, 0));
  EXPECT_EQ(slider->getHandleNode()->getPosition(), Vec2(1, 640 * 0.99f - 112));
  EXPECT_EQ(slider->getPanelNode()->getLocalZOrder(), 10);
  EXPECT_EQ(slider->getHandleNode()->getLocalZOrder(), 100);
}

TEST_F(SliderTest, ATapOnTheHandleOpensAFifthOfTheWayPerFrameAndATapClosesIt) {
  tap(onHandle());
  EXPECT_EQ(events, std::vector<std::string>{"appear"});
  const std::vector<float> opening = animate();
  // 448 × 0.2 = 89.6 → 90; (448 − 90) × 0.2 = 71.6 → 72; 286 × 0.2 = 57.2 → 58 …
  ASSERT_GE(opening.size(), 4u);
  EXPECT_FLOAT_EQ(opening[0], 90);
  EXPECT_FLOAT_EQ(opening[1], 162);
  EXPECT_FLOAT_EQ(opening[2], 220);
  EXPECT_FLOAT_EQ(opening.back(), kWidth);
  EXPECT_FALSE(slider->isHidden());
  EXPECT_EQ(slider->getPanelNode()->getPosition(), Vec2(0, 0));
  EXPECT_EQ(slider->getHandleNode()->getPosition().x, kWidth + 1);
  // At rest nothing is drawn again.
  stepFrames(1);
  EXPECT_FALSE(engine::Director::isFrameDirty());

  tap(onHandle());
  const std::vector<float> closing = animate();
  ASSERT_GE(closing.size(), 4u);
  EXPECT_FLOAT_EQ(closing[0], kWidth - 90);
  EXPECT_FLOAT_EQ(closing.back(), 0);
  for (std::size_t i = 1; i < closing.size(); ++i) EXPECT_LT(closing[i], closing[i - 1]);
  EXPECT_TRUE(slider->isHidden());
  EXPECT_EQ(events, (std::vector<std::string>{"appear", "appear", "hidden"}));
  stepFrames(3);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(SliderTest, OnReleaseADragSnapsToTheNearerEnd) {
  struct Case {
    float openShare;  // how far the drag leaves the panel open
    float rest;
  };
  for (const Case& c : {Case{0.6f, kWidth}, Case{0.4f, 0}, Case{0.9f, kWidth}, Case{0.1f, 0}}) {
    slider->moveAbs(0);
    const Vec2 from = onHandle();
    drag(from, from + Vec2(kWidth * c.openShare, 0), 0.2);
    EXPECT_NEAR(slider->nowXPercent(), c.openShare, 1e-4);
    animate();
    EXPECT_FLOAT_EQ(slider->getOffset(), c.rest) << c.openShare;
  }
  // A drag past either end stops at it.
  drag(onHandle(), onHandle() + Vec2(900, 0), 0.2);
  EXPECT_FLOAT_EQ(slider->getOffset(), kWidth);
  drag(onHandle(), onHandle() - Vec2(900, 0), 0.2);
  EXPECT_FLOAT_EQ(slider->getOffset(), 0);
}

TEST_F(SliderTest, AnOpenPanelKeepsEveryTouchFromWhatLiesBelow) {
  EXPECT_TRUE(slider->claimsTouchAt(onHandle()));
  EXPECT_FALSE(slider->claimsTouchAt(Vec2(800, 300)));
  tap(Vec2(800, 300));
  EXPECT_EQ(below->touches, 1);
  tap(onHandle());
  EXPECT_TRUE(slider->claimsTouchAt(Vec2(800, 300)));
  EXPECT_EQ(below->touches, 1);
  animate();
  tap(Vec2(800, 300));  // outside the panel too
  tap(Vec2(200, 300));
  EXPECT_EQ(below->touches, 1);
  EXPECT_EQ(slider->getMotion(), Slider::Motion::Idle);  // and nothing moved it
  tap(onHandle());
  animate();
  tap(Vec2(200, 300));
  EXPECT_EQ(below->touches, 2);
}

}  // namespace
}  // namespace ebrin
