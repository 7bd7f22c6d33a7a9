// An alert that a touch outside its panel dismisses: touches inside do
// nothing, and no touch reaches what lies below it.
#include "extension/AlertLayer.h"

#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "scene/FrontEndPackage.h"
#include "support/TouchCountingLayer.h"

namespace ebrin {
namespace {

using engine::Vec2;

// A layer below the alert that counts the touches it gets.
using Counter = testing::TouchCountingLayer;

class AlertLayerTest : public testing::FrontEndTest {};

TEST_F(AlertLayerTest, ATouchInsideIsSwallowedAndATouchOutsideDismisses) {
  engine::Scene* scene = runScene();
  Counter* below = Counter::create();
  below->setTouchEnabled(true);
  scene->addChild(below);
  AlertLayer* alert = AlertLayer::create();
  alert->setBaseLayerWithSprite(engine::Sprite::create(Babel::getInstance()->find("common_ui/bg_popup.webp")));
  alert->allowDismissOnTouchOuterFrame(true);
  alert->show(scene, false);
  stepFrames(1);

  tap(Vec2(568, 320));  // on the panel
  stepSeconds(0.3);
  EXPECT_EQ(alert->getParent(), scene);
  EXPECT_FALSE(alert->isDismissing());
  tap(Vec2(60, 600));  // beside it
  EXPECT_TRUE(alert->isDismissing());
  EXPECT_EQ(below->touches, 0);
  stepSeconds(0.3);
  EXPECT_EQ(find(scene, "AlertLayer"), nullptr);
  tap(Vec2(60, 600));
  EXPECT_EQ(below->touches, 1);
}

TEST_F(AlertLayerTest, WithoutDismissalOnTouchTheAlertTakesNoTouches) {
  engine::Scene* scene = runScene();
  Counter* below = Counter::create();
  below->setTouchEnabled(true);
  scene->addChild(below);
  AlertLayer* alert = AlertLayer::create();
  alert->allowDismissOnTouchOuterFrame(true);
  alert->allowDismissOnTouchOuterFrame(false);
  alert->show(scene, false);
  stepFrames(1);
  tap(Vec2(60, 600));
  EXPECT_EQ(below->touches, 1);
  EXPECT_FALSE(alert->isDismissing());
}

}  // namespace
}  // namespace ebrin
