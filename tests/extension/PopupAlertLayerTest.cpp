// The ready-made notice: its pictures and tags, the OK and cancel buttons,
// a handler run once however quickly the reader taps, and no touch reaching
// the screen below until the notice is gone.
#include "extension/PopupAlertLayer.h"

#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "scene/FrontEndPackage.h"
#include "engine/render/MenuItem.h"
#include "view/Button.h"

namespace ebrin {
namespace {

using engine::Vec2;

class Counter : public engine::Layer {
 public:
  static Counter* create() { return engine::createAutoreleased<Counter>(); }
  bool onTouchBegan(engine::Touch*, engine::Event*) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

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

}  // namespace
}  // namespace ebrin
