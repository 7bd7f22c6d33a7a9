// The login roulette: the slide-in, the start button offered once, the spin's
// 34 moves and its stop on frame 200, the payout of a fixed start, and the
// delegate told once the wheel has slid out.
#include "scene/SplashScene/RouletteLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "io/Watchdog.h"
#include "scene/FrontEndPackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

// The fixture is itself the delegate, so told counts the calls a wheel makes to it.
class RouletteLayerTest : public testing::FrontEndTest, public RouletteLayerDelegate {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    scene = runScene();
  }
  void rouletteDidRemoveFromParent() override { ++told; }

  RouletteLayer* open() {
    RouletteLayer* roulette = RouletteLayer::create();
    roulette->delegate = this;
    scene->addChild(roulette);
    return roulette;
  }
  // Counts the root as well as everything below it; the comparison adds 1 or 0.
  static std::size_t count(engine::Node* root, const std::string& kind) {
    std::size_t n = kind == root->getKind();
    for (engine::Node* child : root->getChildren()) n += count(child, kind);
    return n;
  }

  static std::size_t countPictures(engine::Node* root, const std::string& picture) {
    std::size_t n = pictureOf(root) == picture;
    for (engine::Node* child : root->getChildren()) n += countPictures(child, picture);
    return n;
  }
  // The centre is converted to world space at the moment of the tap, because the button moves with
  // a wheel that is still sliding.
  void tapNode(engine::Node* node) {
    tap(node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2)));
  }

  engine::Scene* scene = nullptr;
  int told = 0;
};

TEST_F(RouletteLayerTest, TheSpinMovesThirtyFourTimesAndStopsOnFrameTwoHundred) {
  // With a known start the final segment can be worked out in advance.
  RouletteLayer::fixStartIndex(3);
  RouletteLayer* roulette = open();
  stepSeconds(0.6);
  EXPECT_EQ(roulette->getPosition(), Vec2(0, 0));
  roulette->runRoulette(nullptr);
  std::vector<int> moves;
  int last = roulette->getIndex();
  EXPECT_EQ(last, 3);
  int frames = 0;
  // The limit of 400 frames ends the loop should the spin never stop; the count of 200 below would
  // then fail.
  while (roulette->isSpinning() && frames < 400) {
    stepFrames(1);
    ++frames;
    if (roulette->getIndex() != last) {
      moves.push_back(frames);
      last = roulette->getIndex();
    }
  }
  EXPECT_EQ(frames, 200);
  // The wheel slows down: the gap between moves is one frame up to frame 10, then 2, 3, 4 and so
  // on up to 19 between the last two moves. After the move on frame 184 it rests for 16 frames
  // before the spin counts as over.
  EXPECT_EQ(moves, (std::vector<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 16, 18, 21, 24, 27,
                                     31, 35, 39, 44, 49, 55, 62, 69, 77, 86, 96, 107, 119, 133, 148, 165, 184}));
  EXPECT_EQ(roulette->getIndex(), 1);  // 3 + 34, modulo 12
  for (int segment = 0; segment < RouletteLayer::kSegments; ++segment) {
    EXPECT_EQ(roulette->getHighlight(segment)->isVisible(), segment == 1) << segment;
  }
}

TEST_F(RouletteLayerTest, AFixedStartPaysItsSegmentAndShowsTheNumber) {
  struct Case {
    int start;
    int won;
    int jewels;
  };
  // The winning segment is the start plus 34, modulo 12: 2 gives 36 and so 0, 6 gives 40 and so 4,
  // 0 gives 34 and so 10, 8 gives 42 and so 6.
  for (const Case& c : {Case{2, 0, 150}, Case{6, 4, 30}, Case{0, 10, 30}, Case{8, 6, 120}}) {
    RouletteLayer::fixStartIndex(c.start);
    // Points add up from round to round, so each round compares with the balance read just before
    // it.
    const int before = Watchdog::getInstance()->loadPoint();
    RouletteLayer* roulette = open();
    stepSeconds(0.6);
    roulette->runRoulette(nullptr);
    stepFrames(200);
    EXPECT_EQ(roulette->getIndex(), c.won) << c.start;
    // Paid the moment the spin stops, before any animation.
    EXPECT_EQ(Watchdog::getInstance()->loadPoint(), before + c.jewels) << c.start;
    auto* number = dynamic_cast<engine::Label*>(find(roulette, "Label"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), std::to_string(c.jewels));
    roulette->removeFromParent();
  }
}

TEST_F(RouletteLayerTest, TheStartButtonIsOfferedOnceAndASecondPressDoesNothing) {
  // Start 2 ends on segment 0, which pays the 150 expected at the end.
  RouletteLayer::fixStartIndex(2);
  const int before = Watchdog::getInstance()->loadPoint();
  RouletteLayer* roulette = open();
  // The title scene offers the button at once; the slide-in offers it again at its end.
  roulette->enableRoulette();
  stepFrames(5);
  auto* start = dynamic_cast<engine::MenuItem*>(find(roulette, "MenuItemImage"));
  ASSERT_NE(start, nullptr);
  tapNode(start);  // pressed while still sliding in
  ASSERT_TRUE(roulette->isSpinning());
  stepSeconds(0.6);
  // The slide-in has ended by now and made its own offer; it must neither add a second menu nor
  // replace the button already pressed.
  EXPECT_EQ(count(roulette, "Menu"), 1u);
  EXPECT_EQ(countPictures(roulette, "common/common_ui/roulette_num.webp"), 1u);
  EXPECT_EQ(find(roulette, "MenuItemImage"), start);
  EXPECT_FALSE(start->isEnabled());
  tapNode(start);
  stepSeconds(4);
  EXPECT_FALSE(roulette->isSpinning());
  // Exactly one payout, although the button was tapped twice.
  EXPECT_EQ(Watchdog::getInstance()->loadPoint(), before + 150);
  EXPECT_EQ(find(roulette, "Menu"), nullptr);
}

TEST_F(RouletteLayerTest, TheDelegateIsToldOnceAfterTheWheelHasSlidOut) {
  RouletteLayer* roulette = open();
  stepSeconds(0.6);
  roulette->runRoulette(nullptr);
  stepFrames(200);
  // The number fades in (0.5 s), the wheel waits (1 s) and slides out (0.5 s).
  stepSeconds(1.9);
  // The three phases take 0.5 + 1 + 0.5 = 2 s. At 1.9 s the wheel is still sliding; the next 0.2 s
  // carry it past the end.
  EXPECT_EQ(told, 0);
  stepSeconds(0.2);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(roulette->getPosition(), Vec2(1136, 0));
  // Despite the callback's name, the wheel is still in the scene when the delegate is told; it has
  // only moved away from (0, 0).
  EXPECT_EQ(roulette->getParent(), scene);
  EXPECT_EQ(find(roulette, "Label"), nullptr);
  // Further time passes to show that the call is not repeated.
  stepSeconds(2);
  EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace ebrin
