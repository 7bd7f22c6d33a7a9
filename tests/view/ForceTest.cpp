// The glide physics: the speed change that never reverses, friction, the
// latch and the stepwise brake, with the window widths they depend on.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/testing/EngineTest.h"
#include "view/Force.h"

namespace ebrin {
namespace {

// Applies each force to an Intertia of known speed and compares the speed that is left. Friction
// takes a share, the latch stops what is slow, and Kaidan brakes when the coming step would cross
// a multiple of its spacing. The tests share nothing but the Director's frame size, which has to
// be set before a Kaidan is made because its deceleration comes from it.
TEST(Intertia, ASpeedDecreaseStopsRatherThanReverses) {
  struct Case {
    float speed, delta, expected;
  };
  // 2 - 3 would turn the speed round, so it becomes 0. A speed of 1e-6 is left as it is, and a
  // resting one is not started by a delta of 5.
  for (const Case& c : {Case{2, -3, 0}, Case{5, -3, 2}, Case{1e-6f, -3, 1e-6f}, Case{-2, 3, 0}, Case{4, -4, 0},
                        Case{0, 5, 0}}) {
    Intertia inertia(c.speed);
    inertia.addSpeedDecrease(c.delta);
    EXPECT_FLOAT_EQ(inertia.getSpeed(), c.expected) << c.speed << " + " << c.delta;
  }
}

TEST(Friction, TakesItsShareOfTheSpeed) {
  Friction friction(0.05f);
  Intertia moving(20), resting(0), backwards(-10);
  friction.apply(moving);
  friction.apply(resting);
  friction.apply(backwards);
  EXPECT_FLOAT_EQ(moving.getSpeed(), 19);
  EXPECT_FLOAT_EQ(resting.getSpeed(), 0);
  EXPECT_FLOAT_EQ(backwards.getSpeed(), -9.5f);
}

TEST(Latch, StopsOnlyBelowItsThreshold) {
  Latch latch(2);
  // The size of the speed is compared, not its sign, and a speed exactly at the threshold goes on.
  Intertia small(-1.5f), enough(-2);
  latch.apply(small);
  latch.apply(enough);
  EXPECT_FLOAT_EQ(small.getSpeed(), 0);
  EXPECT_FLOAT_EQ(enough.getSpeed(), -2);
}

class KaidanTest : public engine::testing::EngineTest {};

TEST_F(KaidanTest, BrakesAtEachRestPositionPassed) {
  engine::Director::getInstance()->setFrameSize({960, 640});  // deceleration 4.8
  struct Case {
    float position, speed, expected;
  };
  for (const Case& c : {Case{198, 5, 0},       // crosses 200, 0.2 left: latched
                        Case{198, 30, 25.2f},  // crosses 200 fast enough to go on
                        Case{110, 8, 8},       // crosses nothing
                        Case{205, -10, 0},     // backwards over 200: -5.2, latched
                        Case{150, 0, 0}}) {
    Kaidan brake(c.position, 100);
    EXPECT_FLOAT_EQ(brake.getDeceleration(), 4.8f);
    Intertia inertia(c.speed);
    brake.apply(inertia);
    EXPECT_FLOAT_EQ(inertia.getSpeed(), c.expected) << "from " << c.position << " at " << c.speed;
  }
}

// The deceleration is 0.005 of the width: 1136 gives 5.68 and 2000 gives 10.
TEST_F(KaidanTest, FollowsTheWindowWidthWhenMade) {
  engine::Director::getInstance()->setFrameSize({1136, 640});
  EXPECT_FLOAT_EQ(Kaidan(0, 100).getDeceleration(), 5.68f);
  engine::Director::getInstance()->setFrameSize({2000, 1000});
  EXPECT_FLOAT_EQ(Kaidan(0, 100).getDeceleration(), 10);
}

}  // namespace
}  // namespace ebrin
