// Share buttons hand their text to the network's share page; the desktop
// platform's URL seam records the page instead of starting a browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "extension/ShareButtons.h"
#include "extension/ShareScene.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

// The recorder installed in SetUp captures the fixture, so it may only stay installed while the
// fixture lives.
class ShareButtonsTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    // setUrlOpener hands back the opener it replaces, which is kept for TearDown.
    previous = platform::desktop::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    scene = runScene();
  }
  void TearDown() override {
    // Put back before the fixture is destroyed; a recorder left behind would write into a vector
    // that no longer exists.
    platform::desktop::setUrlOpener(previous);
    ScenePackageTest::TearDown();
  }

  platform::desktop::UrlOpener previous;
  std::vector<std::string> opened;
  engine::Scene* scene = nullptr;
};

TEST_F(ShareButtonsTest, TwitterButtonWithoutTextSharesAnEmptyText) {
  TwitterButton* button = TwitterButton::create();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getType(), SharemanType::Twitter);
  button->setPosition(Vec2(500, 300));
  scene->addChild(button);
  tap(Vec2(500, 300));
  // Comparing the whole vector also proves that one tap opens one page.
  EXPECT_EQ(opened, std::vector<std::string>{"https://twitter.com/intent/tweet?text="});
}

TEST_F(ShareButtonsTest, FacebookButtonSharesExactlyItsTextEncoded) {
  FacebookButton* button = FacebookButton::create("A&B 100% #1 https://example.org/n?x=1");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getType(), SharemanType::Facebook);
  button->setPosition(Vec2(500, 300));
  scene->addChild(button);
  tap(Vec2(500, 300));
  ASSERT_EQ(opened.size(), 1u);
  // The link found in the text fills u, while quote carries the complete text, link included. Even
  // the dot is encoded, as %2E.
  EXPECT_EQ(opened[0],
            "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fexample%2Eorg%2Fn%3Fx%3D1&"
            "quote=A%26B%20100%25%20%231%20https%3A%2F%2Fexample%2Eorg%2Fn%3Fx%3D1");
}

TEST_F(ShareButtonsTest, ShareSceneShowsBothButtonsAroundTheCentreWithTheSharedText) {
  engine::Scene* shareScene = ShareScene::scene();
  ASSERT_NE(shareScene, nullptr);
  director()->replaceScene(shareScene);
  stepFrames(1);
  const auto& children = shareScene->getChildren();
  ASSERT_EQ(children.size(), 1u);
  std::vector<ShareButton*> buttons;
  for (engine::Node* child : children[0]->getChildren()) {
    // A child of another type becomes null here, so the size check below counts children, not
    // buttons.
    buttons.push_back(dynamic_cast<ShareButton*>(child));
  }
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_STREQ(buttons[0]->getKind(), "FacebookButton");
  EXPECT_EQ(buttons[0]->getPosition(), Vec2(468, 320));
  // The two x values lie 100 either side of 568, at the same height.
  EXPECT_EQ(buttons[1]->getPosition(), Vec2(668, 320));
  EXPECT_EQ(buttons[1]->getText(), "Reading the test novel & loving it #ebrin https://example.org/novel");

  tap(Vec2(668, 320));
  ASSERT_EQ(opened.size(), 1u);
  // rfind with position 0 can match only at the start, so this is a prefix check: 0 on a match,
  // npos otherwise.
  EXPECT_EQ(opened[0].rfind("https://twitter.com/intent/tweet?text=Reading%20the%20test%20novel%20%26", 0), 0u)
      << opened[0];
}

}  // namespace
}  // namespace ebrin
