// Touch buttons: the tap button's and the check button's finger tracking,
// the menu-backed Button and the shared hit test.
#include <gtest/gtest.h>

#include <vector>

#include "common/ObjPtr.h"
#include "engine/core/Scene.h"
#include "engine/render/LayerColor.h"
#include "engine/render/MenuItem.h"
#include "scene/ScenePackage.h"
#include "view/Button.h"
#include "view/CheckButton.h"
#include "view/HitTest.h"
#include "view/TapButton.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Sends made-up touches to buttons in a running scene and reads back their look, their state and
// what their handlers were told. The add helpers place a button's lower-left corner at (100, 100)
// and tie its handlers to the shared members taps, changes and tappedMark, which the tests compare
// after the touches. SetUp must have made the scene before a helper runs, since the helper adds
// the button to it. The menu-backed Button is made inside its own tests, and the hit test works on
// a bare node without a scene.
class ButtonTest : public testing::ScenePackageTest {
 protected:
  // A tap button of the two 60x60 close pictures, lower-left corner at (100, 100).
  TapButton* addTapButton() {
    TapButton* button = TapButton::create(picture("common_ui/button_close.webp"),
                                          picture("common_ui/button_close_on.webp"));
    button->setPosition(Vec2(100, 100));
    button->setOnTapHandler([this](engine::Touch*, engine::Node*) { ++taps; });
    scene->addChild(button);
    return button;
  }

  // The pictures go in as on and off background, on and off mark, then label. Several tests rely
  // on this order when they ask for a picture by its Tag.
  CheckButton* addCheckButton() {
    CheckButton* button = CheckButton::create(
        picture("common_ui/toggle_on.webp"), picture("common_ui/toggle_off.webp"), picture("common_ui/mark_on.webp"),
        picture("common_ui/mark_off.webp"), picture("common_ui/toggle_label.webp"), 10);
    button->setPosition(Vec2(100, 100));
    // Every call is kept in order, so a repeated or missing report shows up as well as a wrong
    // value.
    button->setOnCheckChangedHandler([this](bool value) { changes.push_back(value); });
    // The node passed along is kept, so a test can tell which of the two marks the button
    // reported.
    button->setOnTapHandler([this](engine::Touch*, engine::Node* mark) {
      ++taps;
      tappedMark = mark;
    });
    scene->addChild(button);
    return button;
  }

  // True only when the two nodes are in opposite states. A false result therefore also covers both
  // shown or both hidden, and does not by itself prove the normal look.
  static bool pressedLook(const TapButton* b) {
    return !b->getNormalNode()->isVisible() && b->getPressedNode()->isVisible();
  }
  // Needs all five pictures in the right state, the label included, so false means "not fully the
  // checked look" rather than "the unchecked look".
  static bool checkedLook(const CheckButton* b) {
    using T = CheckButton::Tag;
    return b->getPicture(T::OnBackground)->isVisible() && b->getPicture(T::OnMark)->isVisible() &&
           !b->getPicture(T::OffBackground)->isVisible() && !b->getPicture(T::OffMark)->isVisible() &&
           b->getPicture(T::Label)->isVisible();
  }

  void SetUp() override {
    ScenePackageTest::SetUp();
    scene = runScene();
  }

  // Raw pointer: the fixture takes no reference of its own to the scene.
  engine::Scene* scene = nullptr;
  int taps = 0;
  std::vector<bool> changes;
  engine::Node* tappedMark = nullptr;
};

TEST_F(ButtonTest, TapButtonIsSizedByItsNodesAndPlacedByItsCorner) {
  TapButton* button = addTapButton();
  EXPECT_EQ(button->getContentSize(), engine::Size(60, 60));
  EXPECT_EQ(button->getAnchorPoint(), Vec2(0, 0));
  EXPECT_FALSE(pressedLook(button));
  // The button covers 100 to 160 both ways, so this point is one inside its left and top edges.
  touchBegan(Vec2(101, 159));
  EXPECT_TRUE(pressedLook(button));
  touchEnded(Vec2(101, 159));
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(pressedLook(button));
}

TEST_F(ButtonTest, AFingerThatTravelsTooFarNeverTaps) {
  TapButton* button = addTapButton();
  touchBegan(Vec2(110, 110));
  touchMoved(Vec2(135, 110));  // 25 points: the tap is given up
  EXPECT_FALSE(pressedLook(button));
  // The finger is over the button again, so a release here would tap if only the position counted.
  // The travel already made is what rules it out.
  touchMoved(Vec2(115, 110));  // back over the button
  touchEnded(Vec2(115, 110));
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(pressedLook(button));
}

TEST_F(ButtonTest, AFingerThatLeavesAndComesBackTapsOnRelease) {
  TapButton* button = addTapButton();
  touchBegan(Vec2(158, 130));
  // The right edge is at 160, so the finger is 5 points outside. Travel adds up along the path: 7
  // out and 7 back make 14, although the finger ends where it began.
  touchMoved(Vec2(165, 130));  // off the button, 7 points travelled
  EXPECT_FALSE(pressedLook(button));
  touchMoved(Vec2(158, 130));  // back on it, 14 points
  EXPECT_TRUE(pressedLook(button));
  touchEnded(Vec2(158, 130));
  EXPECT_EQ(taps, 1);
}

TEST_F(ButtonTest, TapButtonLetsTouchesThroughAndIgnoresThemWhenHidden) {
  // A claiming layer behind the button, as a scrolling list would be.
  struct Behind : engine::Layer {
    int began = 0;
    // The comma expression counts the touch and then returns true, which claims it.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return ++began, true; }
  };
  auto* behind = new Behind();
  // Made with new rather than a create function, so init has to be called by hand.
  behind->init();
  behind->setTouchEnabled(true);
  // Order -1 puts the layer beneath the button, so its count rises only if the button does not
  // keep the touch to itself.
  scene->addChild(behind, -1);
  // Drops the reference that came with new. This has to follow addChild: the scene's reference
  // then keeps the layer alive for the counts read below.
  behind->release();
  TapButton* button = addTapButton();

  tap(Vec2(120, 120));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(behind->began, 1);

  button->setVisible(false);
  tap(Vec2(120, 120));
  EXPECT_EQ(taps, 1);
  // The layer's count goes from 1 to 2, which shows the second touch was really delivered and the
  // hidden button passed it by.
  EXPECT_EQ(behind->began, 2);
}

TEST_F(ButtonTest, CancelledTouchReleasesWithoutTapping) {
  TapButton* button = addTapButton();
  touchBegan(Vec2(120, 120));
  // Cancelled at the very point where it began, where a release would have tapped, so neither
  // distance nor position can explain the missing tap.
  touchCancelled(Vec2(120, 120));
  EXPECT_FALSE(pressedLook(button));
  EXPECT_EQ(taps, 0);
}

TEST_F(ButtonTest, RemovedHandlerBecomesANoOp) {
  TapButton* button = addTapButton();
  button->removeOnTapHandler();
  // The touch still goes through the button's whole tracking, now with no handler set, and must
  // end quietly.
  tap(Vec2(120, 120));
  EXPECT_EQ(taps, 0);
}

TEST_F(ButtonTest, CheckButtonLaysOutItsFivePictures) {
  CheckButton* button = addCheckButton();
  using T = CheckButton::Tag;
  // Width: the largest of 200, 180 and 30 + 120; height: the largest of 50, 50, 30, 40.
  EXPECT_EQ(button->getContentSize(), engine::Size(200, 50));
  EXPECT_EQ(button->getPicture(T::OnBackground)->getPosition(), Vec2(0, 0));
  EXPECT_EQ(button->getPicture(T::OffBackground)->getPosition(), Vec2(0, 0));
  // The vertical places match centring in the height of 50: (50 - 30) / 2 = 10 for the marks and
  // (50 - 40) / 2 = 5 for the label.
  EXPECT_EQ(button->getPicture(T::OnMark)->getPosition(), Vec2(10, 10));
  EXPECT_EQ(button->getPicture(T::OffMark)->getPosition(), Vec2(10, 10));
  EXPECT_EQ(button->getPicture(T::Label)->getPosition(), Vec2(40, 5));
  EXPECT_EQ(button->getPicture(T::Label)->getLocalZOrder(), 2);
  EXPECT_FALSE(checkedLook(button));
  EXPECT_FALSE(button->isChecked());
}

TEST_F(ButtonTest, TappingACheckButtonTwiceReturnsItToItsFirstState) {
  CheckButton* button = addCheckButton();
  // The button covers (100, 100) to (300, 150), so this point is well inside it.
  touchBegan(Vec2(150, 120));
  EXPECT_TRUE(checkedLook(button));  // the look a release would give
  // The preview changes only the pictures; the state itself waits for the release.
  EXPECT_FALSE(button->isChecked());
  touchEnded(Vec2(150, 120));
  EXPECT_TRUE(button->isChecked());
  // The mark handed over belongs to the new state: the on mark after this tap, the off mark after
  // the next.
  EXPECT_EQ(tappedMark, button->getPicture(CheckButton::Tag::OnMark));

  tap(Vec2(150, 120));
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(checkedLook(button));
  EXPECT_EQ(tappedMark, button->getPicture(CheckButton::Tag::OffMark));
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(taps, 2);
}

TEST_F(ButtonTest, CheckButtonPreviewFollowsTheFingerAndGivesUpAfterTwentyPoints) {
  CheckButton* button = addCheckButton();
  // Five points inside the right edge at 300. The path is 10 out, 10 back, then 11 more: at 20 in
  // all the preview still shows, at 31 it is given up, although 284 lies over the button.
  touchBegan(Vec2(295, 120));
  touchMoved(Vec2(305, 120));  // off: the current (unchecked) look
  EXPECT_FALSE(checkedLook(button));
  touchMoved(Vec2(295, 120));  // on again: the preview
  EXPECT_TRUE(checkedLook(button));
  touchMoved(Vec2(284, 120));  // 31 points in all
  EXPECT_FALSE(checkedLook(button));
  touchEnded(Vec2(284, 120));
  EXPECT_FALSE(button->isChecked());
  EXPECT_TRUE(changes.empty());

  // Lifted off the button: no change either.
  touchBegan(Vec2(295, 120));
  // Only 7 points travelled, far below the limit, so it is the place of the release, 2 points past
  // the edge, that prevents the change.
  touchMoved(Vec2(302, 120));
  touchEnded(Vec2(302, 120));
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(checkedLook(button));

  touchBegan(Vec2(150, 120));
  touchCancelled(Vec2(150, 120));
  EXPECT_FALSE(checkedLook(button));
  EXPECT_TRUE(changes.empty());
}

TEST_F(ButtonTest, SetCheckedAlwaysTellsTheHandler) {
  CheckButton* button = addCheckButton();
  button->setChecked(true);
  // Nothing changes the second time, yet the handler is called again: it hears of each call, not
  // of each change.
  button->setChecked(true);
  EXPECT_EQ(changes, (std::vector<bool>{true, true}));
  EXPECT_TRUE(checkedLook(button));
  button->removeOnCheckChangedHandler();
  button->setChecked(false);
  EXPECT_EQ(changes.size(), 2u);
}

TEST_F(ButtonTest, AHeldButtonIsLetGoDespiteItsOwnRelease) {
  // Both buttons name a release() of their own (the released look); a holder
  // must still drop its reference.
  ObjPtr<TapButton> tap(addTapButton());
  ObjPtr<CheckButton> check(addCheckButton());
  // Read once both holders exist, so the checks compare differences and do not depend on how many
  // references the scene and others hold.
  const unsigned tapCount = tap->referenceCount(), checkCount = check->referenceCount();
  {
    // Inside this block the holders are copied in both forms, by assignment syntax and by
    // constructor. If a copy called the button's own release() when it went, the look would be
    // reset and the count would stay one too high after the block.
    ObjPtr<TapButton> copy = tap;
    ObjPtr<CheckButton> other(check);
    EXPECT_EQ(tap->referenceCount(), tapCount + 1);
    EXPECT_EQ(check->referenceCount(), checkCount + 1);
  }
  EXPECT_EQ(tap->referenceCount(), tapCount);
  EXPECT_EQ(check->referenceCount(), checkCount);
}

TEST_F(ButtonTest, ButtonCentresItsItemOnItsOriginAndCallsBack) {
  std::vector<engine::Ref*> senders;
  Button* button = Button::create(picture("common_ui/button_share_fb.webp"),
                                  picture("common_ui/button_share_fb_on.webp"),
                                  [&](engine::Ref* sender) { senders.push_back(sender); });
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getContentSize(), engine::Size(80, 80));
  button->setPosition(Vec2(300, 300));
  scene->addChild(button);
  // The item covers 260 to 340 both ways: 339 is one point inside the corner, and 341 in the next
  // tap is one point outside the right edge.
  tap(Vec2(339, 339));
  tap(Vec2(341, 300));  // outside the 80x80 item centred on (300, 300)
  ASSERT_EQ(senders.size(), 1u);
  EXPECT_EQ(senders[0], button->getItem());

  // A picture that cannot be found makes create return null instead of a button, so callers with
  // uncertain paths must check the result.
  EXPECT_EQ(Button::create("common/common_ui/missing.webp", picture("common_ui/button_share_fb_on.webp"), nullptr),
            nullptr);
}

TEST_F(ButtonTest, ButtonCallsATargetsMemberFunction) {
  struct Target : engine::Ref {
    int calls = 0;
    void onTap(engine::Ref*) { ++calls; }
  };
  Target target;
  Button* button = Button::create(picture("common_ui/button_share_tw.webp"),
                                  picture("common_ui/button_share_tw_on.webp"), &target,
                                  static_cast<Button::Selector>(&Target::onTap));
  button->setPosition(Vec2(300, 300));
  scene->addChild(button);
  tap(Vec2(300, 300));
  EXPECT_EQ(target.calls, 1);
}

TEST(HitTest, EdgesOfTheContentSizeCount) {
  // No scene holds this node, so the RefPtr keeps it alive for the whole test.
  engine::RefPtr<engine::Node> node(engine::Node::create());
  node->setContentSize(engine::Size(100, 50));
  node->setPosition(Vec2(10, 20));
  // Scaled by 2, the 100x50 size covers 200x100, hence 10 + 200 = 210 and 20 + 100 = 120. Both
  // corners count as hits, while half a point or one point beyond an edge does not.
  node->setScale(2);  // anchor (0, 0): the node covers (10, 20) to (210, 120)
  struct Case {
    Vec2 point;
    bool hit;
  };
  for (const Case& c : {Case{{10, 20}, true}, Case{{210, 120}, true}, Case{{110, 70}, true},
                        Case{{9.5f, 50}, false}, Case{{211, 50}, false}, Case{{50, 121}, false}}) {
    engine::Touch touch(0, c.point);
    EXPECT_EQ(isHit(node.get(), &touch), c.hit) << c.point.x << ", " << c.point.y;
  }
}

}  // namespace
}  // namespace ebrin
