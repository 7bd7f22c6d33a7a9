// A carousel item: its main picture, taps told from drags, the child a tap
// lands on, and decorations around the centre.
#include "view/GalleryItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/testing/EngineTest.h"
#include "support/BlankPicture.h"
#include "view/Gallery.h"

namespace ebrin {
namespace {

using engine::Vec2;

using testing::blankPicture;

// One item with a 100x100 picture at (300, 300) on the stage.
class GalleryItemTest : public engine::testing::EngineTest {
 protected:
  // The base is set up first, then the scene, then the item. Each touch test reads tapped, which
  // holds the child that every reported tap landed on.
  void SetUp() override {
    EngineTest::SetUp();
    scene = runScene();
    item = GalleryItem<std::string>::create("first", blankPicture(100, 100));
    item->setPosition(Vec2(300, 300));
    item->setOnTapHandler([this](engine::Touch*, engine::Node* child) { tapped.push_back(child); });
    scene->addChild(item);
  }

  // Down on the picture, `travel` points to the right in steps, up.
  void touchTravelling(float travel) {
    // The picture covers 250 to 350, so even a travel of 40 ends at 330, still on it. Only the
    // distance can then decide between tap and drag.
    touchBegan(Vec2(290, 300));
    for (float done = 0; done < travel;) {
      // Steps are at most 3 points and the last takes what remains: 10 goes as 3, 3, 3 and 1. A
      // travel of 0 sends no move at all.
      const float step = std::min(3.f, travel - done);
      done += step;
      touchMoved(Vec2(290 + done, 300));
    }
    touchEnded(Vec2(290 + travel, 300));
  }

  engine::Scene* scene = nullptr;
  GalleryItem<std::string>* item = nullptr;
  std::vector<engine::Node*> tapped;
};

TEST_F(GalleryItemTest, TheMainPictureIsCentredOnAnItemWithoutSize) {
  EXPECT_EQ(item->item, "first");
  engine::Node* picture = item->getChildByTag(GalleryItemBase::kPictureTag);
  ASSERT_EQ(picture, item->getPicture());
  EXPECT_EQ(picture->getPosition(), Vec2(0, 0));
  EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
  // Without a size of its own, the item's position is the centre of its picture.
  EXPECT_EQ(item->getContentSize(), engine::Size());
  // Touches have to pass on, so that the carousel can follow a drag that starts on an item.
  EXPECT_FALSE(item->isSwallowsTouches());
}

TEST_F(GalleryItemTest, NinePointsOfTravelIsATapAndTenIsADrag) {
  const struct {
    float travel;
    bool tap;
  } cases[] = {{0, true}, {9, true}, {10, false}, {40, false}};
  for (const auto& c : cases) {
    // Cleared for each case, so a tap from an earlier one is not counted again.
    tapped.clear();
    touchTravelling(c.travel);
    EXPECT_EQ(tapped.size(), c.tap ? 1u : 0u) << c.travel;
  }
  EXPECT_TRUE(logs().contains("GalleryItem touch began"));
  EXPECT_TRUE(logs().contains("GalleryItem touched: "));
}

TEST_F(GalleryItemTest, ATouchBesideEveryChildIsLeftToTheCarousel) {
  Gallery<std::string>* gallery = Gallery<std::string>::create();
  scene->addChild(gallery);
  // 50 points to the right of the picture's edge at 350, so no child is under the finger.
  touchBegan(Vec2(400, 300));
  touchMoved(Vec2(380, 300));
  touchEnded(Vec2(400, 300));
  EXPECT_TRUE(tapped.empty());
  EXPECT_FALSE(logs().contains("GalleryItem touch began"));
  // Moving 20 points to the left raises the offset by 20. The release at 400 is not a move and
  // does not take that back.
  EXPECT_FLOAT_EQ(gallery->getOffset(), 20);
}

TEST_F(GalleryItemTest, OfTwoChildrenUnderTheTouchTheFirstGetsTheTap) {
  engine::Sprite* above = blankPicture(100, 100);
  // It lies exactly over the main picture and was added after it, yet the tap goes to the child
  // added first.
  item->addChild(above);
  tap(Vec2(300, 300));
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0], item->getPicture());
  // Beside the picture, on the decoration only.
  above->setPosition(Vec2(120, 0));
  // The decoration is now centred on 300 + 120 = 420 and covers 370 to 470, clear of the picture's
  // edge at 350.
  tap(Vec2(420, 300));
  ASSERT_EQ(tapped.size(), 2u);
  EXPECT_EQ(tapped[1], above);
}

TEST_F(GalleryItemTest, ASatelliteSitsAroundTheCentreAtItsAngle) {
  const struct {
    float angle;
    // Angles are in degrees, from the right and counter-clockwise, so -90 is straight below. The
    // distance stays 85.11: at 45 degrees, 85.11 × 0.7071 = 60.18 on each axis.
    Vec2 at;
  } cases[] = {{45, Vec2(60.18f, 60.18f)}, {0, Vec2(85.11f, 0)}, {180, Vec2(-85.11f, 0)}, {-90, Vec2(0, -85.11f)}};
  for (const auto& c : cases) {
    engine::Sprite* badge = blankPicture(60, 60);
    // The item itself is returned, so calls can be chained.
    EXPECT_EQ(item->addSatellite(badge, c.angle), item);
    EXPECT_EQ(badge->getParent(), item);
    EXPECT_NEAR(badge->getPositionX(), c.at.x, 0.01) << c.angle;
    EXPECT_NEAR(badge->getPositionY(), c.at.y, 0.01) << c.angle;
  }
}

}  // namespace
}  // namespace ebrin
