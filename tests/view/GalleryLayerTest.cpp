// The host of a carousel: the background over the screen, every touch
// swallowed, and exactly one carousel at the centre.
#include "view/GalleryLayer.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/render/Sprite.h"
#include "scene/ScenePackage.h"
#include "support/TouchCountingLayer.h"

namespace ebrin {
namespace {

using engine::Vec2;

using Below = testing::TouchCountingLayer;

// Puts a host over a layer that counts touches and checks what the host covers, stops and holds.
// The counting layer goes in first and the host at order 100, so a touch is counted below only if
// the host lets it through. One test looks at the background and the touches, the other at the
// single place for a carousel.
class GalleryLayerTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    scene = runScene();
    below = Below::create();
    scene->addChild(below);
    host = GalleryLayer<int>::create();
    scene->addChild(host, 100);
  }

  engine::Scene* scene = nullptr;
  Below* below = nullptr;
  GalleryLayer<int>* host = nullptr;
};

TEST_F(GalleryLayerTest, TheBackgroundCoversTheScreenAndNothingBelowGetsATouch) {
  auto* background = dynamic_cast<engine::Sprite*>(host->getChildByTag(GalleryLayerBase::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(background->getPosition(), Vec2(0, 0));
  // The 568x320 picture stretched to 1136x640.
  EXPECT_FLOAT_EQ(background->getScaleX(), 2);
  EXPECT_FLOAT_EQ(background->getScaleY(), 2);
  tap(Vec2(10, 10));
  tap(Vec2(1000, 600));
  EXPECT_EQ(below->touches, 0);
  // With the host gone, the same tap arrives below. This proves that the zero above was the host's
  // doing and not a layer deaf to touches.
  scene->removeChild(host);
  tap(Vec2(10, 10));
  EXPECT_EQ(below->touches, 1);
}

TEST_F(GalleryLayerTest, OneCarouselAtTheCentreAndASecondIsRefused) {
  // With no carousel in place the getter throws rather than returning null.
  EXPECT_THROW(host->getGallery(), std::bad_cast);
  Gallery<int>* first = Gallery<int>::create();
  host->setGallery(first);
  EXPECT_EQ(host->getGallery(), first);
  EXPECT_EQ(first->getPosition(), Vec2(568, 320));
  EXPECT_EQ(first->getTag(), GalleryLayerBase::kGalleryTag);
  try {
    host->setGallery(Gallery<int>::create());
    FAIL() << "a second carousel went in";
  } catch (const Exception& e) {
    EXPECT_EQ(e.msg(), "Gallery is already inserted");
  }
  EXPECT_TRUE(logs().contains("Gallery is already inserted"));
  // The refused call leaves the first carousel where it was.
  EXPECT_EQ(host->getGallery(), first);
}

}  // namespace
}  // namespace ebrin
