// The ready-made notice: its pictures and tags, the OK and cancel buttons,
// a handler run once however quickly the reader taps, and no touch reaching
// the screen below until the notice is gone, and that screen dimmed
// meanwhile.
#include "extension/PopupAlertLayer.h"

#include <gtest/gtest.h>

#include "engine/render/LayerColor.h"
#include "engine/render/Sprite.h"
#include "engine/testing/DrawnEngineTest.h"
#include "scene/FrontEndPackage.h"
#include "engine/render/MenuItem.h"
#include "support/FramePixel.h"
#include "support/TouchCountingLayer.h"
#include "view/Button.h"

namespace ebrin {
namespace {

using engine::Vec2;

// A layer below the alert that counts the touches it gets.
using Counter = testing::TouchCountingLayer;

class PopupAlertLayerTest : public testing::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    scene = runScene();
    below = Counter::create();
    below->setTouchEnabled(true);
    scene->addChild(below);
  }
  static Vec2 middleOf(engine::Node* node) {
    return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
  }
  engine::Scene* scene = nullptr;
  Counter* below = nullptr;
};

TEST_F(PopupAlertLayerTest, TheNoticeHasItsPicturesTagsAndOnlyAnOkButton) {
  PopupAlertLayer* notice = PopupAlertLayer::create();
  notice->setImage(Babel::getInstance()->find("ui/notice_desc_errorconnect.webp"));
  notice->show(scene, true);
  stepSeconds(0.3);
  EXPECT_NE(notice->getChildByTag(PopupAlertLayer::kBaseLayerTag), nullptr);
  engine::Node* picture = notice->getChildByTag(PopupAlertLayer::kNoticeTag);
  EXPECT_EQ(pictureOf(picture), "common/common_ui/notice_base.webp");
  EXPECT_EQ(picture->getPosition(), Vec2(568, 440));
  EXPECT_EQ(noticeText(scene), "common/ui/notice_desc_errorconnect.webp");
  engine::Node* ok = notice->getChildByTag(PopupAlertLayer::kSubmitButtonTag);
  ASSERT_EQ(ok, notice->getSubmitButton());
  EXPECT_EQ(ok->getPosition(), Vec2(568, 296));
  EXPECT_EQ(notice->getCancelButton(), nullptr);
  // Pressing OK without a handler does nothing.
  notice->removeOnSubmit();
  tap(middleOf(notice->getSubmitButton()->getItem()));
  stepSeconds(0.3);
  EXPECT_EQ(notice->getParent(), scene);
}

TEST_F(PopupAlertLayerTest, TheCancelButtonSitsBelowOkAndReportsToItsHandler) {
  PopupAlertLayer* notice = PopupAlertLayer::create();
  int submitted = 0;
  int cancelled = 0;
  notice->onSubmit = [&](engine::Ref*) { ++submitted; };
  notice->onCancel = [&](engine::Ref*) { ++cancelled; };
  notice->hasCancelButton = true;
  notice->show(scene, false);
  ASSERT_NE(notice->getCancelButton(), nullptr);
  EXPECT_EQ(notice->getCancelButton()->getPosition(), Vec2(568, 296 - 72 - 10));
  EXPECT_EQ(notice->getCancelButton()->getParent(), notice->getChildByTag(PopupAlertLayer::kBaseLayerTag));
  tap(middleOf(notice->getCancelButton()->getItem()));
  tap(middleOf(notice->getSubmitButton()->getItem()));
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(submitted, 1);
}

TEST_F(PopupAlertLayerTest, TwoQuickTapsRunTheHandlerOnceAndNothingBelowIsTouched) {
  int opened = 0;
  PopupAlertLayer* notice = showNotice(scene, "ui/notice_desc_update.webp", [&](PopupAlertLayer* shown) {
    ++opened;
    shown->dismiss(true);
  });
  stepSeconds(0.3);
  tap(Vec2(100, 100));  // beside the notice
  const Vec2 ok = middleOf(notice->getSubmitButton()->getItem());
  tap(ok);
  tap(ok);  // during the fade-out
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(below->touches, 0);
  stepSeconds(0.3);
  EXPECT_EQ(find(scene, "PopupAlertLayer"), nullptr);
  tap(Vec2(100, 100));
  EXPECT_EQ(below->touches, 1);
}

// The OK button sits below the card: over the screen left as it is, it read
// as a part of whatever lies there (the settings' name field). The screen
// dims under the notice, its card and buttons do not, and the dim goes with it.
TEST_F(PopupAlertLayerTest, TheScreenBelowDimsWhileTheNoticeShows) {
  scene->addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)), -1);
  std::string error;
  auto device = engine::testing::createHeadlessRenderer(&error);
  ASSERT_TRUE(device) << error;
  const auto colour = [&](Vec2 at) {
    engine::SurfacePtr frame = device->captureFrame([&] { scene->visit(*device, engine::AffineTransform::identity()); });
    return testing::pixelAt(*frame, at);
  };
  const testing::Rgb white{255, 255, 255}, black{0, 0, 0};
  const Vec2 beside(60, 100), card(200, 490), button(480, 296);  // the card spans y 348..532, OK x 448..688

  PopupAlertLayer* plain = PopupAlertLayer::create();
  plain->show(scene, false);
  EXPECT_GE(testing::contrast(colour(beside), white), 7.0) << "shown without animation: dimmed at once";
  plain->dismiss(true);
  stepSeconds(0.3);
  EXPECT_EQ(colour(beside).r, 255) << "the dim goes with the notice";

  showNotice(scene, "ui/notice_desc_errorname.webp", [](PopupAlertLayer* shown) { shown->dismiss(true); });
  stepSeconds(0.3);
  EXPECT_GE(testing::contrast(colour(beside), white), 7.0);
  EXPECT_GE(testing::contrast(colour(card), black), 15.0) << "the card itself is not dimmed";
  EXPECT_GE(testing::contrast(colour(button), colour(beside)), 3.0) << "the OK stands out from the dim";
}

}  // namespace
}  // namespace ebrin
