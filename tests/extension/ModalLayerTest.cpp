// A modal layer fades in over its parent and, dismissed either way, fades out
// and leaves nothing behind 0.2 s later.
#include "extension/ModalLayer.h"

#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "scene/FrontEndPackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Gives each test a running scene with nothing in it yet, so that a test can check that a
// dismissed layer leaves it empty.
class ModalLayerTest : public testing::FrontEndTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first, because runScene is one of its helpers.
    FrontEndTest::SetUp();
    scene = runScene();
  }
  ModalLayer* withPanel() {
    ModalLayer* modal = ModalLayer::create();
    modal->setBaseLayerWithSprite(engine::Sprite::create(Babel::getInstance()->find("common_ui/bg_popup.webp")));
    return modal;
  }
  engine::Scene* scene = nullptr;
};

TEST_F(ModalLayerTest, ThePanelIsCentredAndShowingPutsTheLayerAtZOneHundred) {
  ModalLayer* modal = withPanel();
  engine::LayerColor* panel = modal->getBaseLayer();
  EXPECT_EQ(panel->getContentSize(), engine::Size(800, 520));
  // The lower left corner of a centred panel: (1136 - 800) / 2 = 168 and (640 - 520) / 2 = 60.
  EXPECT_EQ(panel->getPosition(), Vec2(168, 60));
  // The picture is placed by its middle, in the panel's own space: half of 800 x 520.
  EXPECT_EQ(panel->getChildren().front()->getPosition(), Vec2(400, 260));
  EXPECT_EQ(modal->getCenter(), Vec2(568, 320));
  modal->show(scene, false);
  EXPECT_EQ(modal->getParent(), scene);
  EXPECT_EQ(modal->getLocalZOrder(), 100);
  // Shown without animation: at full opacity at once, the transparent layers still transparent.
  EXPECT_EQ(panel->getChildren().front()->getOpacity(), 255);
  EXPECT_EQ(modal->getOpacity(), 0);
}

TEST_F(ModalLayerTest, AnAnimatedShowFadesTheContentInAndKeepsTransparentLayersTransparent) {
  ModalLayer* modal = withPanel();
  modal->show(scene, true);
  engine::Node* picture = modal->getBaseLayer()->getChildren().front();
  // Midway through the fade, so the opacity must lie strictly between its two ends.
  stepSeconds(0.1);
  EXPECT_GT(picture->getOpacity(), 0);
  EXPECT_LT(picture->getOpacity(), 255);
  // 0.25 s in all, past the end of the fade.
  stepSeconds(0.15);
  EXPECT_EQ(picture->getOpacity(), 255);
  EXPECT_EQ(modal->getBaseLayer()->getOpacity(), 0);
  EXPECT_EQ(modal->getOpacity(), 0);
}

TEST_F(ModalLayerTest, DismissingWithOrWithoutTheFlagFadesOutAndRemovesEverything) {
  for (bool animated : {true, false}) {
    ModalLayer* modal = withPanel();
    // Holds a reference, so that the picture can still be asked for its opacity and parent once
    // the layer is gone.
    engine::RefPtr<engine::Node> picture = modal->getBaseLayer()->getChildren().front();
    // Shown at full opacity at once, so a lower value later can only come from the dismissal.
    modal->show(scene, false);
    stepFrames(1);
    modal->dismiss(animated);
    modal->dismiss(animated);  // a second call changes nothing
    EXPECT_TRUE(modal->isDismissing());
    stepSeconds(0.1);
    // Still attached at 0.1 s with either flag: passing false does not skip the fade.
    EXPECT_EQ(modal->getParent(), scene) << animated;
    EXPECT_LT(picture->getOpacity(), 255) << animated;
    stepSeconds(0.15);
    // Must hold after the first pass too, as the second uses the same scene.
    EXPECT_TRUE(scene->getChildren().empty()) << animated;
    EXPECT_EQ(picture->getParent(), nullptr) << animated;
  }
}

TEST_F(ModalLayerTest, ShowingWithoutAPanelAndCentringCustomContent) {
  ModalLayer* modal = ModalLayer::create();
  engine::LayerColor* content = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), 200, 100);
  modal->setCustomLayer(content);
  modal->show(scene, true);
  stepSeconds(0.3);
  // Centred on (568, 320): 568 - 200 / 2 = 468 and 320 - 100 / 2 = 270.
  EXPECT_EQ(content->getBoundingBox().origin, Vec2(468, 270));
}

}  // namespace
}  // namespace ebrin
