// The notices of the comment screens: laid out for the screen they are shown
// on, the notice picture (as wide as the design screen) never wider than it.
#include "scene/Comment/CommentNotice.h"

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/MenuItem.h"
#include "engine/render/Sprite.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

class CommentNoticeTest : public testing::ScenePackageTest {};

TEST_F(CommentNoticeTest, TheNoticeAndItsButtonsFitTheScreenAtEitherShape) {
  struct Case {
    engine::Size screen;
    float scale;
  };
  // 16:9 scales by the height; 4:3 would then be a third wider than the
  // screen, and scales by the width instead.
  for (const Case& c : {Case{{1136, 640}, 1.f}, Case{{1024, 768}, 0.9014085f}}) {
    director()->setFrameSize(c.screen);
    CommentNotice* notice = CommentNotice::createQuestion("ui/notice_desc_report.webp", nullptr);
    ASSERT_NE(notice, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(notice);
    runScene(scene);

    const Vec2 centre(c.screen.width / 2, 5 * c.screen.height / 6);
    for (engine::Node* child : notice->getChildren()) {
      auto* picture = dynamic_cast<engine::Sprite*>(child);
      if (picture == nullptr || picture->getPosition() != centre) continue;
      EXPECT_FLOAT_EQ(picture->getScale(), c.scale) << c.screen.width;
      EXPECT_LE(picture->getBoundingBox().size.width, c.screen.width + 0.01f);
    }
    // OK: the description (200 high) and 10 below the centre; cancel 72 + 10 below that.
    engine::MenuItemImage* ok = notice->getOkButton();
    EXPECT_FLOAT_EQ(ok->getScale(), c.scale);
    EXPECT_FLOAT_EQ(ok->getPositionX(), centre.x);
    EXPECT_NEAR(ok->getPositionY(), centre.y - c.scale * (36 + 200 + 10), 1e-3);
    EXPECT_FLOAT_EQ(notice->getCancelButton()->getPositionX(), centre.x);
    EXPECT_NEAR(notice->getCancelButton()->getPositionY(), ok->getPositionY() - c.scale * (72 + 10), 1e-3);
  }
}

}  // namespace
}  // namespace ebrin
