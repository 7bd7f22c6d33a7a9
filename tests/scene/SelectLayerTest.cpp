// Choice buttons: the blink, the pressed look, the callback after the blink,
// and the column of options.
#include "scene/NovelScene/SelectLayer.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <vector>

#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/Sprite.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/TextMenuItem.h"
#include "scene/ScenePackage.h"

namespace ebrin {
namespace {

using engine::Vec2;

class SelectLayerTest : public testing::ScenePackageTest {
 protected:
  // The scene is run after the base class has chosen the package, so pictures created by the tests
  // resolve in it.
  void SetUp() override {
    ScenePackageTest::SetUp();
    scene = runScene();
  }

  // The callback keeps the pointer, so the counter must live as long as the button can still be
  // tapped. The scene holds the menu and the menu the item, which is why a plain pointer can be
  // returned.
  TextMenuItem* addButton(int* calls) {
    auto* label = engine::Label::createWithSystemFont("Go", "Arial", 33, engine::Size(),
                                                      engine::TextHAlignment::Center, engine::TextVAlignment::Center);
    TextMenuItem* item = TextMenuItem::create(
        label, engine::Sprite::create(picture("common_ui/bg_choice_text.webp")),
        engine::Sprite::create(picture("common_ui/bg_choice_text_selected.webp")), [calls](engine::Ref*) { ++*calls; });
    engine::Menu* menu = engine::Menu::create({item});
    scene->addChild(menu);
    return item;
  }

  engine::Scene* scene = nullptr;
};

TEST_F(SelectLayerTest, TheBlinkIsFourFadesEndingOpaque) {
  engine::Node* node = engine::Node::create();
  scene->addChild(node);
  // Two blinks in 1.6 seconds make four fades of 0.4 seconds each: down to 64, up to 255, and the
  // same again. Each step of the loop below ends exactly on the end of a fade.
  node->runAction(createBlinkAction(1.6f, 2, 64));
  const int expected[] = {64, 255, 64, 255};
  for (int opacity : expected) {
    stepSeconds(0.4);
    EXPECT_EQ(node->getOpacity(), opacity);
  }
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(SelectLayerTest, AButtonShowsItsPressedPictureThenBlinksBeforeItActs) {
  int calls = 0;
  TextMenuItem* item = addButton(&calls);
  EXPECT_EQ(item->getContentSize(), engine::Size(700, 80));
  // The label is as large as the button's picture, not as its short text.
  EXPECT_EQ(item->getLabel()->getContentSize(), engine::Size(700, 80));
  touchBegan(Vec2(568, 320));
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  EXPECT_TRUE(item->getSelectedImage()->isVisible());
  touchEnded(Vec2(568, 320));
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  // The blink is still running after 1.5 seconds, so nothing has been called yet; another 0.2
  // seconds take it past its end, where the callback runs and the opacity is full again.
  stepSeconds(1.5);
  EXPECT_EQ(calls, 0);
  EXPECT_LT(item->getDisplayedOpacity(), 255);
  stepSeconds(0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(item->getOpacity(), 255);

  item->setEnabled(false);  // no disabled picture: still the normal look, and no call
  tap(Vec2(568, 320));
  stepSeconds(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(SelectLayerTest, ThreeOptionsStackCentredWithTheNameSubstituted) {
  ConfigCenter::getInstance()->setUsername("Mio");
  tinyxml2::XMLDocument document;
  // The two characters after "B, " stand for the reader's name: the button shows "B, Mio", while
  // the log line keeps the text as written in the document.
  document.Parse(
      "<select id=\"3\"><option target=\"2\">A</option><option evaluate=\"x = 1\">B, \xE2\x97\x8F\xE2\x97\x8F</option>"
      "<option>C</option></select>");
  // This reference keeps the layer alive when the callback removes it from the scene; its parent
  // is still read at the end.
  engine::RefPtr<SelectLayer> layer(SelectLayer::create());
  ASSERT_NE(layer, nullptr);
  std::vector<int> done;
  layer->setOptions(document.FirstChildElement(), [&](int scenario) {
    done.push_back(scenario);
    layer->removeFromParent();
  });
  scene->addChild(layer.get(), 2);
  const auto& items = layer->getMenu()->getChildren();
  ASSERT_EQ(items.size(), 3u);
  // 80 high each, 5 apart, around the centre.
  EXPECT_EQ(items[0]->getPosition(), Vec2(0, 85));
  // Centres are 80 + 5 = 85 apart. The whole column is 3 * 80 + 2 * 5 = 250 high, from 125 down to
  // -125, so the first centre is at 125 - 40 = 85.
  EXPECT_EQ(items[1]->getPosition(), Vec2(0, 0));
  EXPECT_EQ(items[2]->getPosition(), Vec2(0, -85));
  auto* label = dynamic_cast<engine::Label*>(static_cast<TextMenuItem*>(items[1])->getLabel());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "B, Mio");
  EXPECT_EQ(label->getSystemFontName(), "Arial");
  EXPECT_EQ(label->getColor(), engine::Color3B::black());
  EXPECT_TRUE(logs().contains("option: B, \xE2\x97\x8F\xE2\x97\x8F"));

  // A second tap during the blink runs the option once: the first run's done removes the menu.
  tap(Vec2(568, 320));
  stepSeconds(0.5);
  tap(Vec2(568, 320));
  stepSeconds(3);
  // The tap at the centre hits the middle option, which has an evaluate and no target, so the
  // callback gets 0 instead of a scenario ID.
  EXPECT_EQ(done, std::vector<int>{0});  // the script ran and did not jump
  EXPECT_EQ(layer->getParent(), nullptr);
}

}  // namespace
}  // namespace ebrin
