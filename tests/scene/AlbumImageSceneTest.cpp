// The picture viewer over the test package: the picture fitted to the
// screen, the share buttons and the footer, a tap closing it, a drag and a
// share leaving it open, and the viewer opened on its own.
#include "scene/AlbumImageScene/AlbumImageScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "extension/ShareButtons.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scene/NovelScene/Album.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Runs the viewer above a plain scene, so a test can tell "closed" by seeing that scene run again.
// Share pages land in opened instead of a browser.
class AlbumImageSceneTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    below = runScene();
    platform::desktop::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    // The opener captures this fixture and must be gone before the fixture is.
    platform::desktop::setUrlOpener(nullptr);
    ScenePackageTest::TearDown();
  }

  // Pushes the viewer for a package path over the running scene. The frame lets the push take
  // effect; without it the running scene would still be the one below.
  AlbumImageScene* show(const std::string& path) {
    director()->pushScene(AlbumImageScene::scene(Babel::getInstance()->find(path)));
    stepFrames(1);
    return dynamic_cast<AlbumImageScene*>(director()->getRunningScene()->getChildren().at(0));
  }
  // The viewer's sprites are told apart by z order: the picture is at -2 and the footer at -1.
  // Returns null if nothing is at that order or the first child there is no sprite.
  static engine::Sprite* spriteAt(AlbumImageScene* viewer, int z) {
    for (engine::Node* child : viewer->getChildren()) {
      if (child->getLocalZOrder() == z) return dynamic_cast<engine::Sprite*>(child);
    }
    return nullptr;
  }

  engine::Scene* below = nullptr;
  std::vector<std::string> opened;
};

TEST_F(AlbumImageSceneTest, ThePictureFitsTheScreenWholeWithTheButtonsBesideIt) {
  // The smaller of the width and height ratios is the scale, so nothing is cut off. The first
  // picture shrinks to 0.71, the second grows to 1.28.
  const struct {
    const char* path;
    float scale;
  } cases[] = {
      {"asset/image/album/wide.webp", 1136.f / 1600},  // wider than the screen: by width
      {"asset/image/chara/ann_smile.webp", 640.f / 500},  // taller: by height
  };
  for (const auto& c : cases) {
    AlbumImageScene* viewer = show(c.path);
    ASSERT_NE(viewer, nullptr) << c.path;
    engine::Sprite* picture = spriteAt(viewer, -2);
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->getScale(), c.scale) << c.path;
    EXPECT_EQ(picture->getPosition(), Vec2(568, 320));
    ShareButton* twitter = viewer->getTwitterButton();
    ShareButton* facebook = viewer->getFacebookButton();
    EXPECT_FLOAT_EQ(twitter->getScale(), c.scale);
    // The buttons scale with the picture. For the wide one, x is 1100.5 - 80 * 0.71 * 0.25 =
    // 1086.3, and the Facebook button stands at y = 320 + 56.8 + 20 = 396.8, above the Twitter
    // one.
    EXPECT_EQ(twitter->getPosition(), Vec2(1136.f * 31 / 32 - 80 * c.scale * 0.25f, 320));
    EXPECT_EQ(facebook->getPosition(), Vec2(1136.f * 31 / 32 - 80 * c.scale * 0.25f, 320 + 80 * c.scale + 20));
    engine::Sprite* footer = spriteAt(viewer, -1);
    ASSERT_NE(footer, nullptr);
    // The footer keeps its own size whatever the picture's scale.
    EXPECT_FLOAT_EQ(footer->getScale(), 1);
    EXPECT_EQ(footer->getPosition(), Vec2(568, 32));
    // Back to the scene below, so that viewers do not pile up from case to case.
    director()->popScene();
    stepFrames(1);
  }
}

TEST_F(AlbumImageSceneTest, ATapClosesItADragAndAShareDoNot) {
  AlbumImageScene* viewer = show("asset/image/bg/room_day.webp");
  // 400 points of travel make this a drag, which must not close the viewer.
  drag(Vec2(200, 300), Vec2(600, 300));
  stepFrames(1);
  EXPECT_EQ(director()->getRunningScene()->getChildren().at(0), viewer);

  ShareButton* twitter = viewer->getTwitterButton();
  tap(twitter->getItem()->convertToWorldSpace(Vec2(5, 5)));
  stepFrames(1);
  ASSERT_EQ(opened.size(), 1u);
  // rfind with position 0 matches at the start or not at all, so this is a prefix test.
  EXPECT_EQ(opened[0].rfind("https://twitter.com/intent/tweet?text=", 0), 0u) << opened[0];
  EXPECT_EQ(director()->getRunningScene()->getChildren().at(0), viewer);

  // Nine points of travel is still a tap.
  touchBegan(Vec2(300, 300));
  touchMoved(Vec2(309, 300));
  touchEnded(Vec2(309, 300));
  stepFrames(1);
  EXPECT_EQ(director()->getRunningScene(), below);
}

TEST_F(AlbumImageSceneTest, OpenedOnItsOwnItShowsTheFirstUnlockedPicture) {
  EXPECT_EQ(AlbumImageScene::sceneOfFirstUnlocked(), nullptr);
  EXPECT_TRUE(logs().contains("AlbumImageScene: no album picture is unlocked yet"));
  // The flags are set against the id order in which Album lists its pictures, so the order of
  // unlocking does not decide which is first.
  Album::getInstance()->unLock(3, 2);
  Album::getInstance()->unLock(2, 2);
  engine::Scene* scene = AlbumImageScene::sceneOfFirstUnlocked();
  ASSERT_NE(scene, nullptr);
  director()->pushScene(scene);
  stepFrames(1);
  auto* viewer = dynamic_cast<AlbumImageScene*>(scene->getChildren().at(0));
  ASSERT_NE(viewer, nullptr);
  EXPECT_NE(spriteAt(viewer, -2)->getTexture()->name().find("asset/image/album/wide.webp"), std::string::npos);
}

}  // namespace
}  // namespace ebrin
