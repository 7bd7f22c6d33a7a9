// The carousel: spacing, ring layout and zoom, the visible band, dragging,
// the glide with its stepwise brake and the snap onto an item, and the
// front-item report. Frames are drawn (the glide runs in the drawn frame).
#include "view/Gallery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/core/Value.h"
#include "engine/render/Sprite.h"
#include "engine/testing/DrawnEngineTest.h"
#include "support/BlankPicture.h"

namespace ebrin {
namespace {

using engine::Vec2;

using testing::blankPicture;

// A carousel of `count` items with 100x200 pictures on a 960x640 screen,
// centred as its host puts it.
class GalleryTest : public engine::testing::DrawnEngineTest {
 protected:
  void SetUp() override {
    engine::testing::DrawnEngineTest::SetUp();
    director()->setFrameSize(engine::Size(960, 640));
    scene = runScene();
  }

  Gallery<int>* open(int count) {
    gallery = Gallery<int>::create();
    for (int i = 0; i < count; ++i) add(i);
    gallery->setPosition(Vec2(480, 320));
    gallery->setOnTopItemHandler([this](engine::Node* node) { reported.push_back(value(node)); });
    scene->addChild(gallery);
    return gallery;
  }
  GalleryItem<int>* add(int value, engine::Sprite* picture = nullptr) {
    auto* item = GalleryItem<int>::create(value, picture != nullptr ? picture : blankPicture(100, 200));
    gallery->addChild(item);
    items.push_back(item);
    return item;
  }
  static int value(engine::Node* node) { return dynamic_cast<GalleryItem<int>&>(*node).item; }
  float x(int i) const { return items[static_cast<std::size_t>(i)]->getPositionX(); }

  // A drag that comes to a stop before the finger lifts.
  void dragAndHold(const Vec2& from, const Vec2& to) {
    touchBegan(from);
    for (int i = 1; i <= 10; ++i) {
      stepFrames(1);
      touchMoved(from + (to - from) * (static_cast<float>(i) / 10));
    }
    touchMoved(to);
    touchEnded(to);
  }
  // Lets a glide run out.
  void settle() { ASSERT_TRUE(stepUntil([this] { return gallery->getSpeed() == 0; })); }

  engine::Scene* scene = nullptr;
  Gallery<int>* gallery = nullptr;
  std::vector<GalleryItem<int>*> items;
  std::vector<int> reported;
};

TEST_F(GalleryTest, SpacingSharesTheWidthByUpToFiveItemsButNeverLessThanAThirdOfTheHeight) {
  const struct {
    int items;
    float spacing;
  } cases[] = {{1, 960}, {3, 320}, {5, 213.333f}, {8, 213.333f}};
  for (const auto& c : cases) {
    open(c.items);
    EXPECT_NEAR(gallery->dotsPerItem(), c.spacing, 0.001) << c.items;
    scene->removeChild(gallery);
    items.clear();
  }
}

TEST_F(GalleryTest, ItemsSitOnAWrappingRingZoomedByTheirDistance) {
  open(3);
  // The third item wraps from 640, beyond half of the 960-point ring.
  EXPECT_EQ(x(0), 0);
  EXPECT_EQ(x(1), 320);
  EXPECT_EQ(x(2), -320);
  const float height = 640 / 1.8f;
  EXPECT_NEAR(items[0]->getScale(), 0.9075 * height / 200, 1e-4);
  EXPECT_NEAR(items[1]->getScale(), GalleryBase::zoomAt(320) * height / 200, 1e-4);
  EXPECT_EQ(items[1]->getLocalZOrder(), -102400);
  EXPECT_EQ(items[0]->getLocalZOrder(), 0);
  EXPECT_EQ(gallery->getTopItem(), items[0]);
  EXPECT_EQ(reported, std::vector<int>{0});

  // A fourth item gets index 3 and sits at 3 × spacing − offset, wrapped.
  gallery->setOffset(100);
  add(3);
  gallery->updatePosition();
  EXPECT_EQ(dynamic_cast<engine::Integer*>(items[3]->getUserObject())->getValue(), 3);
  EXPECT_NEAR(x(3), 3 * 240 - 100 - 960, 1e-3);
}

TEST_F(GalleryTest, TheZoomCurve) {
  const struct {
    float x;
    float zoom;
  } cases[] = {{0, 0.9075f}, {223.6068f, 0.6325f}, {-223.6068f, 0.6325f}, {2000, 0.495f}};
  for (const auto& c : cases) EXPECT_NEAR(GalleryBase::zoomAt(c.x), c.zoom, 1e-4) << c.x;
}

TEST_F(GalleryTest, ItemsBeyondTheVisibleBandAreHiddenAndTakeNoTouches) {
  open(8);  // a ring of 1706.7 points
  gallery->setOffset(3 * gallery->dotsPerItem() - 581);  // the fourth item at 581, one point past 480 + 100
  gallery->updatePosition();
  EXPECT_FALSE(items[3]->isVisible());
  EXPECT_FALSE(items[3]->isTouchEnabled());
  EXPECT_TRUE(items[2]->isVisible());
  EXPECT_TRUE(items[2]->isTouchEnabled());
  gallery->setOffset(3 * gallery->dotsPerItem() - 579.9f);
  gallery->updatePosition();
  EXPECT_NEAR(x(3), 579.9, 1e-3);
  EXPECT_TRUE(items[3]->isVisible());
  EXPECT_TRUE(items[3]->isTouchEnabled());
}

TEST_F(GalleryTest, APictureWithoutSizeYetKeepsAFiniteScale) {
  open(0);
  add(0, engine::Sprite::create());
  gallery->updatePosition();
  EXPECT_TRUE(std::isfinite(items[0]->getScale()));
  EXPECT_FLOAT_EQ(items[0]->getScale(), 0.9075f);
  stepFrames(2);  // and it draws
}

TEST_F(GalleryTest, AGlideRestsOnTheNearestMultipleOfTheSpacing) {
  const struct {
    float at;
    float rest;
  } cases[] = {{655, 640}, {480, 640}, {-480, -640}, {159, 0}, {-161, -320}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(GalleryBase::restingOffset(c.at, 320), c.rest) << c.at;

  open(3);
  // Backwards across 640: −15 + 4.8 is below 2 × 4.8 + 1, so the glide stops there and snaps.
  gallery->setOffset(650);
  gallery->setSpeed(-15);
  stepFrames(1);
  EXPECT_EQ(gallery->getSpeed(), 0);
  EXPECT_EQ(gallery->getOffset(), 640);
}

TEST_F(GalleryTest, AFlickGlidesOnUntilTheBrakeStopsItOnAnItem) {
  open(5);  // spacing 213.3, a third of the height
  touchBegan(Vec2(700, 320));
  stepFrames(1);
  touchMoved(Vec2(660, 320));
  stepFrames(1);
  touchMoved(Vec2(620, 320));  // 40 points a frame to the left
  EXPECT_FLOAT_EQ(gallery->getOffset(), 80);
  EXPECT_FLOAT_EQ(gallery->getSpeed(), 40);
  touchEnded(Vec2(620, 320));
  stepFrames(1);
  EXPECT_GT(gallery->getOffset(), 80);  // gliding on
  settle();
  const float spacing = gallery->dotsPerItem();
  const float rest = gallery->getOffset();
  EXPECT_FLOAT_EQ(rest, std::round(rest / spacing) * spacing);
  EXPECT_GE(rest, spacing);
  // Resting, nothing moves and nothing more is drawn.
  stepFrames(5);
  EXPECT_EQ(gallery->getOffset(), rest);
  EXPECT_FALSE(director()->isFrameDirty());
}

TEST_F(GalleryTest, ASlowReleaseAfterADragEitherWaySettlesOnTheNearestItem) {
  open(3);
  // To the right, ending at offset 500 with a last step of half a point:
  // 500 / 320 − 2 = −0.4375, so the ring is pushed on to 640.
  gallery->setOffset(600);
  touchBegan(Vec2(300, 320));
  touchMoved(Vec2(400.5f, 320));
  touchMoved(Vec2(400, 320));
  EXPECT_FLOAT_EQ(gallery->getOffset(), 500);
  EXPECT_FLOAT_EQ(gallery->getSpeed(), 0.5f);
  touchEnded(Vec2(400, 320));
  EXPECT_FLOAT_EQ(gallery->getSpeed(), 10);
  settle();
  EXPECT_EQ(gallery->getOffset(), 640);

  // To the left, the same: back to the item it came from.
  gallery->setOffset(0);
  touchBegan(Vec2(400, 320));
  touchMoved(Vec2(300, 320));
  touchMoved(Vec2(300.5f, 320));
  touchEnded(Vec2(300.5f, 320));
  EXPECT_FLOAT_EQ(gallery->getSpeed(), -10);
  settle();
  EXPECT_EQ(gallery->getOffset(), 0);

  // A drag that ends with an item exactly centred needs no push.
  touchBegan(Vec2(400, 320));
  touchMoved(Vec2(720, 320));
  touchMoved(Vec2(720, 320));
  touchEnded(Vec2(720, 320));
  EXPECT_EQ(gallery->getSpeed(), 0);
  EXPECT_EQ(gallery->getOffset(), -320);
}

TEST_F(GalleryTest, ATapMovesNothing) {
  open(3);
  gallery->setOffset(10);
  tap(Vec2(480, 320));
  stepFrames(3);
  EXPECT_EQ(gallery->getSpeed(), 0);
  EXPECT_EQ(gallery->getOffset(), 10);
  EXPECT_FALSE(gallery->isTouching());
}

TEST_F(GalleryTest, TheFrontItemIsReportedOnceWhenItChanges) {
  open(3);
  EXPECT_EQ(reported, std::vector<int>{0});
  dragAndHold(Vec2(800, 320), Vec2(480, 320));  // the second item to the front
  settle();
  EXPECT_EQ(gallery->getOffset(), 320);
  EXPECT_EQ(gallery->getTopItem(), items[1]);
  stepFrames(10);
  EXPECT_EQ(reported, (std::vector<int>{0, 1}));
}

TEST_F(GalleryTest, AChildThatIsNotAnItemOfItsTypeIsAProgrammingError) {
  open(1);
  gallery->addChild(engine::Node::create());
  EXPECT_THROW(gallery->updatePosition(), std::bad_cast);
}

}  // namespace
}  // namespace ebrin
