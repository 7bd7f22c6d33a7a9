// The in-scene menu built from the test package, in drawn runs: its panel
// and its 16 items in order, the toggles' initial states, what a tap on an
// item does and in which order the owner hears of it, and a missing picture.
#include "scene/CommonUI/CommonMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Exception.h"
#include "engine/core/Director.h"
#include "engine/core/FileUtils.h"
#include "engine/testing/DrawnEngineTest.h"
#include "io/ConfigCenter.h"
#include "scene/CommonUI/CommonMenuNamePlate.h"
#include "scene/ScenePackage.h"
#include "view/CheckButton.h"
#include "view/LinearLayer.h"
#include "view/Slider.h"
#include "view/TapButton.h"
#include "view/VerticalScrollLayer.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Rows of the list, from the top.
enum Row {
  // The values are child indices for row(). The numbers left out, 1, 6, 9, 11 and 15, are the
  // spacers between the groups and at the end.
  kPlate = 0,
  kAuto = 2,
  kSkip = 3,
  kComments = 4,
  kBacklog = 5,
  kTimeline = 7,
  kAlbum = 8,
  kLineup = 10,
  kSettings = 12,
  kCredits = 13,
  kSupport = 14,
};

class CommonMenuTest : public engine::testing::Drawn<testing::ScenePackageTest> {
 protected:
  // Builds the menu with every handler writing down its event.
  Slider* build() {
    // The handlers are installed before createNode() because the toggles report their starting
    // states during build(); set later, they would miss those events.
    menu = CommonMenu::create();
    // Returns a handler that keeps its own copy of the name pointer. The names are string
    // literals, so the pointer stays valid as long as the menu may call it.
    const auto note = [this](const char* name) { return [this, name] { events.push_back(name); }; };
    const auto noteState = [this](const char* name) {
      return [this, name](bool on) { events.push_back(std::string(name) + (on ? " on" : " off")); };
    };
    menu->onAutoModeButtonStateChanged = noteState("auto");
    menu->onSkipButtonStateChanged = noteState("skip");
    menu->onCommentButtonStateChanged = noteState("comments");
    menu->onHistoryButtonClicked = note("backlog");
    menu->onTimelineButtonClicked = note("timeline");
    menu->onAlbumButtonClicked = note("album");
    menu->onLineupButtonClicked = note("lineup");
    menu->onSettingsButtonClicked = note("settings");
    menu->onCreditsButtonClicked = note("credits");
    menu->onSupportButtonClicked = note("support");
    menu->onMenuAppear = note("appear");
    menu->onMenuHidden = note("hidden");
    engine::Scene* scene = runScene();
    slider = menu->createNode(scene);
    scene->addChild(slider, 10);
    stepFrames(1);
    return slider;
  }

  // Finds the list by its type among the panel's children. row() uses the result unchecked, so
  // build() must have run.
  VerticalScrollLayer* list() const {
    for (engine::Node* child : slider->getPanelNode()->getChildren()) {
      if (auto* scroll = dynamic_cast<VerticalScrollLayer*>(child)) return scroll;
    }
    return nullptr;
  }
  engine::Node* row(int index) const { return list()->getContent()->getChildren().at(index); }

  void tapNode(const engine::Node* node) {
    // The centre is converted from the node's own coordinates, so scale, scrolling and the panel's
    // position are accounted for. The node has to be on the screen to be hit.
    const engine::Size& size = node->getContentSize();
    tap(node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
  }
  // Touches the menu button and lets the panel come out.
  void open() {
    tapNode(slider->getHandleNode());
    ASSERT_TRUE(stepUntil([this] { return slider->getMotion() == Slider::Motion::Idle; }));
    ASSERT_FLOAT_EQ(slider->nowXPercent(), 1);
    // Drops the "appear" event of the touch, so that a test sees only what follows the opening.
    events.clear();
  }
  void letClose() {
    ASSERT_TRUE(stepUntil([this] { return slider->isHidden(); }));
  }

  std::unique_ptr<CommonMenu> menu;
  // Held by the scene it was added to. After removeFromParent() it is not used again until build()
  // has set it anew.
  Slider* slider = nullptr;
  std::vector<std::string> events;
};

TEST_F(CommonMenuTest, APanelOfSevenTenthsTheHeightWithSixteenRowsInOrder) {
  struct Case {
    engine::Size frame;
    float panelWidth, scale;
  };
  // The panel is 0.7 of the height wide, 448 for 640 and 537.6 for 768, and the scale is the
  // height over 640, so 768 gives 1.2.
  for (const Case& c : {Case{{1136, 640}, 448, 1}, Case{{1024, 768}, 537.6f, 1.2f}}) {
    director()->setFrameSize(c.frame);
    build();
    EXPECT_EQ(slider->getPanelNode()->getContentSize(), engine::Size(c.panelWidth, c.frame.height));
    EXPECT_FLOAT_EQ(slider->getHandleNode()->getScale(), c.frame.height / 640);
    EXPECT_TRUE(logs().contains(format("%f", c.scale)));

    auto* layout = dynamic_cast<LinearLayer*>(list()->getContent());
    ASSERT_NE(layout, nullptr);
    EXPECT_FLOAT_EQ(layout->getScale(), c.scale);
    std::vector<std::string> kinds;
    for (engine::Node* node : layout->getChildren()) kinds.push_back(node->getKind());
    EXPECT_EQ(kinds, (std::vector<std::string>{"CommonMenuNamePlate", "Layer", "CheckButton", "CheckButton",
                                               "CheckButton", "TapButton", "Layer", "TapButton", "TapButton", "Layer",
                                               "TapButton", "Layer", "TapButton", "TapButton", "TapButton",
                                               "Layer"}));
    // Before the layout's scale: a spacer is 1/100 of the height, an item the picture's size.
    EXPECT_FLOAT_EQ(row(1)->getContentSize().height, 0.01f * c.frame.height);
    // The same at both shapes, since an item's size is that of its picture and only the layout
    // around it is scaled.
    EXPECT_EQ(row(kBacklog)->getContentSize(), engine::Size(448, 60));
    EXPECT_FLOAT_EQ(layout->getContentSize().width, c.panelWidth);
    // Icon and label of an item, inset by 1/50 of the height.
    const engine::Node* item = row(kTimeline);
    ASSERT_EQ(item->getChildrenCount(), 4u);
    // For a height of 640 this is 12.8, which puts the icon at 12.8 and the label at 56.8. The
    // first two of the four children are not looked at.
    const float inset = 0.02f * c.frame.height;
    EXPECT_EQ(item->getChildren()[2]->getPosition(), Vec2(inset, 8));
    EXPECT_EQ(item->getChildren()[3]->getPosition(), Vec2(inset + 44, 8));
    // The list starts with its top at the top of the screen.
    const engine::Rect top = row(kPlate)->getBoundingBox();
    EXPECT_FLOAT_EQ(layout->convertToWorldSpace(Vec2(0, top.getMaxY())).y, c.frame.height);
    slider->removeFromParent();
  }
}

TEST_F(CommonMenuTest, TheTogglesStartOffAndAsTheStoredCommentChoiceTellingTheOwner) {
  build();
  EXPECT_FALSE(static_cast<CheckButton*>(row(kAuto))->isChecked());
  EXPECT_TRUE(static_cast<CheckButton*>(row(kComments))->isChecked());
  EXPECT_FALSE(static_cast<CheckButton*>(row(kSkip))->isChecked());
  // The states are told in the order of the rows, and on a fresh install the stored comment choice
  // is on.
  EXPECT_EQ(events, (std::vector<std::string>{"auto off", "skip off", "comments on"}));

  slider->removeFromParent();
  events.clear();
  ConfigCenter::getInstance()->setCommentEnabled(false);
  build();
  EXPECT_FALSE(static_cast<CheckButton*>(row(kComments))->isChecked());
  EXPECT_EQ(events, (std::vector<std::string>{"auto off", "skip off", "comments off"}));
}

TEST_F(CommonMenuTest, TouchingTheMenuButtonTellsTheOwnerAtOnceAndThePanelComesOutFrameByFrame) {
  build();
  events.clear();
  // Only the start of a touch is sent: the owner is told before the finger lifts, while the panel
  // has not moved yet.
  touchBegan(slider->getHandleNode()->convertToWorldSpace(Vec2(30, 50)));
  EXPECT_EQ(events, std::vector<std::string>{"appear"});
  EXPECT_FLOAT_EQ(slider->getOffset(), 0);
  touchEnded(slider->getHandleNode()->convertToWorldSpace(Vec2(30, 50)));
  float previous = 0;
  int frames = 0;
  // The limit of 100 frames ends the loop if the panel never comes to rest. The frame in which it
  // does is left out of the redraw check, as nothing may be left to draw by then.
  while (slider->getMotion() != Slider::Motion::Idle && frames < 100) {
    stepFrames(1);
    ++frames;
    if (slider->getMotion() != Slider::Motion::Idle) {
      EXPECT_TRUE(engine::Director::isFrameDirty()) << "frame " << frames;
    }
    EXPECT_GE(slider->getOffset(), previous);
    previous = slider->getOffset();
  }
  EXPECT_GT(frames, 5);
  EXPECT_FLOAT_EQ(slider->getOffset(), 448);
  // One more frame after the rest must find nothing to redraw, so an open panel does not keep the
  // screen drawing.
  stepFrames(1);
  EXPECT_FALSE(engine::Director::isFrameDirty());
}

TEST_F(CommonMenuTest, AnItemClosesThePanelFirstCallsItsHandlerAtOnceAndTheOwnerHearsOfTheCloseLast) {
  build();
  struct Case {
    int row;
    std::string event;
  };
  // The auto row comes twice because a toggle keeps its state while the panel is closed: the first
  // tap turns it on, the second off.
  for (const Case& c : {Case{kSettings, "settings"}, Case{kBacklog, "backlog"}, Case{kTimeline, "timeline"},
                        Case{kAlbum, "album"}, Case{kLineup, "lineup"}, Case{kCredits, "credits"},
                        Case{kAuto, "auto on"}, Case{kAuto, "auto off"}}) {
    open();
    tapNode(row(c.row));
    // Before the panel has gone, only the item's own event may be there; "hidden" follows once it
    // has closed.
    EXPECT_EQ(events, std::vector<std::string>{c.event});
    EXPECT_EQ(slider->getMotion(), Slider::Motion::Close);
    letClose();
    EXPECT_EQ(events, (std::vector<std::string>{c.event, "hidden"}));
  }
}

TEST_F(CommonMenuTest, TheCommentToggleStoresTheReadersChoice) {
  build();
  // The choice starts as on, so the first tap stores false and the second true.
  for (bool expected : {false, true}) {
    open();
    tapNode(row(kComments));
    EXPECT_EQ(events, std::vector<std::string>{std::string("comments ") + (expected ? "on" : "off")});
    EXPECT_EQ(ConfigCenter::getInstance()->isCommentEnabled(), expected);
    letClose();
  }
}

TEST_F(CommonMenuTest, ARemovedHandlerLeavesTheItemOnlyClosingThePanel) {
  build();
  // Removed after the list was built, so the item must not hold on to the handler it had at that
  // time.
  menu->removeOnAlbumButtonClicked();
  open();
  tapNode(row(kAlbum));
  letClose();
  EXPECT_EQ(events, std::vector<std::string>{"hidden"});
}

TEST_F(CommonMenuTest, TheListScrollsToTheLastItemAndSpringsBack) {
  build();
  open();
  // 124 + 5 × 6.4 + 10 × 60 = 756 points of list on 640 of screen.
  EXPECT_FLOAT_EQ(list()->getOffset(), -116);
  // A pull of 200 upwards from -116 goes beyond 0, where the end of the list meets the bottom of
  // the screen; once released, the list returns to 0.
  drag(Vec2(200, 100), Vec2(200, 300), 0.3);
  EXPECT_GT(list()->getOffset(), 0);
  EXPECT_EQ(events, std::vector<std::string>{});  // a drag is no tap
  ASSERT_TRUE(stepUntil([this] { return !engine::Director::isFrameDirty(); }));
  EXPECT_FLOAT_EQ(list()->getOffset(), 0);
  // Out of reach before the scrolling: at -116 the row lies from -109.6 to -49.6, below the
  // screen, and at 0 from 6.4 to 66.4.
  tapNode(row(kSupport));
  EXPECT_EQ(events, std::vector<std::string>{"support"});
}

TEST_F(CommonMenuTest, AMissingPictureStopsTheBuildingNamingIt) {
  // Works on a copy, so that a picture can be deleted without touching the fixtures. The copy is
  // then the only search path, or the picture might be found elsewhere.
  const std::string copy = dataDir() + "/package";
  std::filesystem::copy(std::string(EBRIN_TEST_FIXTURES) + "/scene", copy, std::filesystem::copy_options::recursive);
  std::filesystem::remove(copy + "/common/ui/menu_item_menutext_lineup.webp");
  engine::FileUtils::getInstance()->setSearchPaths({copy});
  menu = CommonMenu::create();
  try {
    menu->createNode(runScene());
    FAIL() << "built without its lineup label";
  } catch (const Exception& e) {
    EXPECT_EQ(e.msg(), "Failed to resolve: ui/menu_item_menutext_lineup.webp");
  }
}

}  // namespace
}  // namespace ebrin
