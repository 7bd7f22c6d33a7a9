// The menu's name plate: what a fresh install shows, its layout, and how it
// follows the balance and the name as they change.
#include "scene/CommonUI/CommonMenuNamePlate.h"

#include <gtest/gtest.h>

#include "common/ObjPtr.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "io/ConfigCenter.h"
#include "io/SettingsKeys.h"
#include "io/Watchdog.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

class CommonMenuNamePlateTest : public testing::ScenePackageTest {
 protected:
  // Each call runs a new scene and adds the plate to it. The width sets the scale of the layout,
  // 448 being scale 1.
  CommonMenuNamePlate* show(float width = 448) {
    engine::Scene* scene = runScene();
    CommonMenuNamePlate* plate = CommonMenuNamePlate::create(nullptr, width);
    scene->addChild(plate);
    return plate;
  }
};

TEST_F(CommonMenuNamePlateTest, AFreshInstallShowsUnknownNameAndTheStartingBalance) {
  CommonMenuNamePlate* plate = show();
  EXPECT_EQ(plate->getNameLabel()->getString(), "???");
  EXPECT_EQ(plate->getCoinLabel()->getString(), "900");
  EXPECT_EQ(plate->getCoinLabel()->getSystemFontName(), "Arial");
  EXPECT_EQ(plate->getCoinLabel()->getSystemFontSize(), 32);
  EXPECT_EQ(plate->getCoinLabel()->getColor(), engine::Color3B(59, 59, 59));
  EXPECT_EQ(plate->getNameLabel()->getColor(), engine::Color3B(59, 59, 59));
  EXPECT_TRUE(plate->getCoinLabel()->isVisible());
  EXPECT_TRUE(plate->getCaption()->isVisible());
}

TEST_F(CommonMenuNamePlateTest, TheBalanceAndItsCaptionStandRightOfTheJewelAndTheNameAboveThem) {
  for (float width : {448.f, 224.f}) {
    CommonMenuNamePlate* plate = show(width);
    // At 448 the scale is 1, the left edge 110 and the centre 110 + 338 / 2 = 279; at 224 they are
    // 0.5, 60 and 60 + 164 / 2 = 142. Only the picture's own measures shrink: the gaps of 10 and 5
    // and the 30 below the balance stay.
    const float scale = width / 448;
    EXPECT_EQ(plate->getContentSize(), engine::Size(width, 124 * scale));
    // Left of the balance: the jewel's 100 points of the picture, plus 10.
    const float left = 100 * scale + 10;
    const float centre = left + (width - left) / 2;
    EXPECT_EQ(plate->getCaption()->getPosition(), Vec2(centre, 5));
    EXPECT_EQ(plate->getCoinLabel()->getPosition(), Vec2(centre, 30 + 5));
    const float coinHeight = plate->getCoinLabel()->getContentSize().height;
    EXPECT_GT(coinHeight, 30);
    // The name is centred on the whole plate, not on the part right of the jewel. Its height
    // depends on how tall the balance label turned out, so that is read from the label.
    EXPECT_EQ(plate->getNameLabel()->getPosition(), Vec2(width / 2, 30 + 5 + coinHeight + 5));
    for (engine::Node* node : {static_cast<engine::Node*>(plate->getCaption()),
                               static_cast<engine::Node*>(plate->getCoinLabel())}) {
      EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0));
    }
  }
}

TEST_F(CommonMenuNamePlateTest, FollowsTheBalanceAndTheNameAtOnce) {
  CommonMenuNamePlate* plate = show();
  // No frame is run between a change and its check, so the labels must be updated within the call
  // itself. The balance goes from 900 to 1000, and taking 5000 away shows 0, not -4000.
  Watchdog::getInstance()->addPoint(100);
  EXPECT_EQ(plate->getCoinLabel()->getString(), "1000");
  ConfigCenter::getInstance()->setUsername("Mio");
  EXPECT_EQ(plate->getNameLabel()->getString(), "Mio");
  Watchdog::getInstance()->addPoint(-5000);
  EXPECT_EQ(plate->getCoinLabel()->getString(), "0");
}

TEST_F(CommonMenuNamePlateTest, AGonePlateHearsNoMore) {
  {
    ObjPtr<CommonMenuNamePlate> plate(CommonMenuNamePlate::create(nullptr, 448));
    // Draining the pool gives up the reference held since create(), which leaves the ObjPtr's as
    // the last one; the plate is then destroyed at the closing brace.
    engine::AutoreleasePool::instance().drain();
  }
  // Would reach a destroyed plate if it still observed.
  Watchdog::getInstance()->addPoint(1);
  ConfigCenter::getInstance()->setUsername("Ann");
  // The starting 900 plus the 1 added: the change is stored with no plate to show it.
  EXPECT_EQ(Watchdog::getInstance()->loadPoint(), 901);
}

}  // namespace
}  // namespace ebrin
