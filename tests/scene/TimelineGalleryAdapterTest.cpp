// The timeline gallery and its restart dialog over the test package: the
// points in the order given with their stacked pictures, the titles, taps
// and drags on a point, the dialog's layout, cancel, and OK restarting once
// the tap is over.
#include "scene/CommonUI/TimelineGalleryAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Value.h"
#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scene/CommonUI/TimelineAlert.h"
#include "scene/ScenePackage.h"
#include "view/GalleryHolder.h"
#include "view/TapButton.h"

namespace ebrin {
namespace {

using engine::Vec2;

// Builds a point that counts as already passed, its layers in the order of the pictures given,
// bottom first.
TimelineItem pointAt(int scenario, int word, std::vector<std::string> pictures) {
  TimelineItem point;
  point.scenarioId = scenario;
  point.wordId = word;
  point.hasState = true;
  for (std::string& picture : pictures) point.layers.push_back({TimelineItem::Layer::Type::Image, std::move(picture)});
  return point;
}

// The reading scene's part: the points, and a restart that closes the gallery.
class Reader : public TimelineAdapter {
 public:
  // Returns a copy, so the gallery's list is separate from the one the test holds.
  std::vector<TimelineItem> getTimeLine() override { return points; }
  void onTimelineClose() override { ++closes; }
  void startAt(const TimelineItem& point) override {
    // Packs both ids into one number to compare: scenario 1, word 1 becomes 101. This is
    // unambiguous while words stay below 100.
    restarts.push_back(point.scenarioId * 100 + point.wordId);
    // Closing from within the callback means the gallery goes away while the restart is still
    // being handled.
    holder->close();
  }

  std::vector<TimelineItem> points;
  std::vector<int> restarts;
  int closes = 0;
  GalleryHolder<TimelineItem>::Handle holder;
};

// Opens the gallery over three points on a 960x640 frame; the expected positions and scales below
// depend on that size. The points are deliberately not in scenario order, and they have one, three
// and no pictures.
class TimelineGalleryAdapterTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    // The size is fixed before the scene is made, so that everything is laid out for it.
    director()->setFrameSize(engine::Size(960, 640));
    scene = runScene();
    reader.points = {pointAt(2, 1, {"asset/image/bg/room_night.webp"}),
                     pointAt(1, 1,
                             {"asset/image/bg/room_day.webp", "asset/image/chara/ann_smile.webp",
                              "asset/image/timeline/ribbon.webp"}),
                     pointAt(1, 7, {})};
  }
  void TearDown() override {
    // An open gallery's items hold handles to their holder.
    if (reader.holder) reader.holder->dismiss();
    // The holder may be null by now, as the last test opens no gallery. Otherwise it is dismissed
    // first and released before the base class tears down.
    reader.holder.reset();
    ScenePackageTest::TearDown();
  }
  Gallery<TimelineItem>* open() {
    reader.holder = GalleryHolder<TimelineItem>::create(static_cast<TimelineAdapter*>(&reader));
    reader.holder->showGallery(scene, 100);
    return reader.holder->getHost()->getGallery();
  }
  // The cast to a reference throws if a child is anything but a gallery item, so each search also
  // checks the children it passes. Null means that no item has these ids.
  GalleryItem<TimelineItem>* itemOf(Gallery<TimelineItem>* gallery, int scenario, int word) {
    for (engine::Node* child : gallery->getChildren()) {
      auto& item = dynamic_cast<GalleryItem<TimelineItem>&>(*child);
      if (item.item.scenarioId == scenario && item.item.wordId == word) return &item;
    }
    return nullptr;
  }
  // The dialog is a child of the host, beside the gallery. Null means that none is shown, which is
  // how the tests see that it has closed.
  TimelineAlert* alert() const {
    for (engine::Node* child : reader.holder->getHost()->getChildren()) {
      if (auto* found = dynamic_cast<TimelineAlert*>(child)) return found;
    }
    return nullptr;
  }
  // Taps the middle of a 100x100 button. The point is converted from the button's own space, so
  // the tap lands there whatever the dialog's scale.
  void tapButton(TapButton* button) { tap(button->convertToWorldSpace(Vec2(50, 50))); }

  engine::Scene* scene = nullptr;
  Reader reader;
};

TEST_F(TimelineGalleryAdapterTest, PointsInTheirOrderWithTheirPicturesStacked) {
  Gallery<TimelineItem>* gallery = open();
  ASSERT_EQ(gallery->getChildrenCount(), 3u);
  // The index of an item is its place in the list.
  const auto indexOf = [](engine::Node* item) { return dynamic_cast<engine::Integer*>(item->getUserObject())->getValue(); };
  EXPECT_EQ(indexOf(itemOf(gallery, 2, 1)), 0);
  EXPECT_EQ(indexOf(itemOf(gallery, 1, 1)), 1);

  GalleryItem<TimelineItem>* three = itemOf(gallery, 1, 1);
  // One child for each picture. Children are drawn in order, so the first picture lies at the back
  // and the ribbon on top.
  ASSERT_EQ(three->getChildrenCount(), 3u);
  EXPECT_NE(three->getPicture()->getTexture()->name().find("room_day.webp"), std::string::npos);
  const std::vector<engine::Node*>& stack = three->getChildren();
  EXPECT_NE(dynamic_cast<engine::Sprite*>(stack[1])->getTexture()->name().find("ann_smile.webp"), std::string::npos);
  EXPECT_NE(dynamic_cast<engine::Sprite*>(stack[2])->getTexture()->name().find("ribbon.webp"), std::string::npos);
  for (engine::Node* picture : stack) EXPECT_EQ(picture->getPosition(), Vec2(0, 0));

  // A point without pictures keeps an empty main picture.
  EXPECT_EQ(itemOf(gallery, 1, 7)->getPicture()->getTexture(), nullptr);
}

TEST_F(TimelineGalleryAdapterTest, TwoTitleLinesScaledAlike) {
  open();
  std::vector<engine::Label*> titles;
  for (engine::Node* child : reader.holder->getHost()->getChildren()) {
    if (auto* label = dynamic_cast<engine::Label*>(child)) titles.push_back(label);
  }
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0]->getString(), "Timeline, 100%");
  EXPECT_EQ(titles[1]->getString(), "Read again");
  const float h1 = titles[0]->getContentSize().height;
  const float h2 = titles[1]->getContentSize().height;
  // Each line may take a twelfth of the height, 640 / 12 = 53.3, and the taller one sets the scale
  // for both. With heights of 40 and 50, both would be scaled by 53.3 / 50 = 1.07.
  const float b = (640.f / 12) / std::max(h1, h2);
  EXPECT_FLOAT_EQ(titles[0]->getScale(), b);
  EXPECT_FLOAT_EQ(titles[1]->getScale(), b);
  // The first line's centre is half its scaled height below a margin of 30; the second follows
  // directly under the first, without a gap.
  EXPECT_NEAR(titles[0]->getPositionY(), 640 - b * h1 / 2 - 30, 1e-3);
  EXPECT_NEAR(titles[1]->getPositionY(), 640 - b * h1 - b * h2 / 2 - 30, 1e-3);
}

TEST_F(TimelineGalleryAdapterTest, ATapAsksInTheDialogADragDoesNot) {
  Gallery<TimelineItem>* gallery = open();
  const Vec2 front = itemOf(gallery, 2, 1)->convertToWorldSpace(Vec2(0, 0));
  // The finger moves 10 to the side and comes back to where it started, so comparing only the
  // first and last positions would take this for a tap. Having moved at all is what rules it out.
  touchBegan(front);
  touchMoved(front + Vec2(10, 0));
  touchMoved(front);
  touchMoved(front);  // at rest before lifting: the ring stays
  touchEnded(front);
  EXPECT_EQ(alert(), nullptr);

  // The same place without movement opens the dialog, which shows that the touch above failed
  // because of the drag and not because it missed the item.
  tap(front);
  TimelineAlert* shown = alert();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getPoint().scenarioId, 2);
  EXPECT_EQ(shown->getLocalZOrder(), 1);

  // 600x300 text and 100x100 buttons over 960x640: s = min(640 / 700, 426.7 / 400).
  const float s = 640.f / 700;
  auto* text = dynamic_cast<engine::Sprite*>(shown->getChildByTag(TimelineAlert::kTextTag));
  ASSERT_NE(text, nullptr);
  EXPECT_FLOAT_EQ(text->getScale(), s);
  EXPECT_EQ(text->getPosition(), Vec2(480, 320));
  EXPECT_NEAR(shown->getOkButton()->getPositionX(), 160, 1e-3);
  // 320 - 0.9143 * 200 = 137.143, where 200 is half the text's height plus half the button's, 150
  // + 50.
  EXPECT_NEAR(shown->getOkButton()->getPositionY(), 137.143, 1e-3);
  EXPECT_NEAR(shown->getCancelButton()->getPositionX(), 480 + s * 300 - s * 50, 1e-3);
  auto* background = dynamic_cast<engine::Sprite*>(shown->getChildByTag(TimelineAlert::kBackgroundTag));
  ASSERT_NE(background, nullptr);
  EXPECT_FLOAT_EQ(background->getScaleX(), 960.f / 568);

  // While it is shown the carousel does not move.
  drag(Vec2(700, 320), Vec2(300, 320));
  // The offset is still 0 after a drag of 400, so the dialog keeps the touch from the gallery
  // beneath it.
  EXPECT_EQ(gallery->getOffset(), 0);
}

TEST_F(TimelineGalleryAdapterTest, CancelLeavesTheGalleryAndOkRestartsOnceTheTapIsOver) {
  Gallery<TimelineItem>* gallery = open();
  // Moves the carousel on by one item, which brings the point with index 1, {1, 1}, to the front.
  // updatePosition() must follow, so that the item is in place before its position is used for the
  // tap.
  gallery->setOffset(gallery->dotsPerItem());
  gallery->updatePosition();
  tap(itemOf(gallery, 1, 1)->convertToWorldSpace(Vec2(0, 0)));
  ASSERT_NE(alert(), nullptr);
  tapButton(alert()->getCancelButton());
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(reader.holder->isOpen());
  // Cancelling leaves the carousel where it was instead of returning it to the first item.
  EXPECT_EQ(gallery->getOffset(), gallery->dotsPerItem());

  tap(itemOf(gallery, 1, 1)->convertToWorldSpace(Vec2(0, 0)));
  // The dialog is looked up afresh, as cancelling removed the first one.
  tapButton(alert()->getOkButton());
  // Not while the button handles its tap: in the next frame.
  EXPECT_TRUE(reader.restarts.empty());
  EXPECT_TRUE(reader.holder->isOpen());
  stepFrames(1);
  // 101 stands for scenario 1, word 1, the point that was tapped. The restart closed the gallery
  // itself, and the close was reported once.
  EXPECT_EQ(reader.restarts, std::vector<int>{101});
  EXPECT_FALSE(reader.holder->isOpen());
  EXPECT_EQ(reader.closes, 1);
  // Further frames must not restart again: the delayed call runs a single time.
  stepFrames(2);
  EXPECT_EQ(reader.restarts.size(), 1u);
}

TEST_F(TimelineGalleryAdapterTest, TheDialogNeedsALayerForParent) {
  TimelineAlert* dialog = TimelineAlert::create(&reader, reader.points[0]);
  engine::Node* plain = engine::Node::create();
  scene->addChild(plain);
  // The plain node is already in the running scene, and the dialog casts its parent to a layer
  // when it is added, so the exception comes out of addChild() itself.
  EXPECT_THROW(plain->addChild(dialog), std::bad_cast);
}

}  // namespace
}  // namespace ebrin
