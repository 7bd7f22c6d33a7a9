// The album gallery over the test package: locked and unlocked pictures,
// the viewer opened by a tap on an unlocked one and closed back to the same
// gallery, the title, and a gallery without a delegate.
#include "scene/CommonUI/AlbumGalleryAdapter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "scene/AlbumImageScene/AlbumImageScene.h"
#include "scene/ScenePackage.h"
#include "view/GalleryHolder.h"

namespace ebrin {
namespace {

using engine::Vec2;

// A delegate whose pictures a test can change between openings, and which counts how often it is
// told that the album closed.
class Pictures : public AlbumAdapter {
 public:
  std::vector<AlbumItem> getAlbumItems() override { return items; }
  void onAlbumClose() override { ++closes; }

  std::vector<AlbumItem> items;
  int closes = 0;
};

class AlbumGalleryAdapterTest : public testing::ScenePackageTest {
 protected:
  void SetUp() override {
    ScenePackageTest::SetUp();
    scene = runScene();
    // The arguments are the thumbnail, the full picture and the unlocked flag. The unlocked item
    // has two different paths, so a test can tell which of them is on screen.
    pictures.items = {AlbumItem("asset/image/bg/room_day.webp", "asset/image/bg/room_day.webp", false),
                      AlbumItem("asset/image/chara/ann_smile.webp", "asset/image/album/wide.webp", true),
                      AlbumItem("asset/image/bg/room_night.webp", "asset/image/bg/room_night.webp", false)};
  }
  // Opens a new gallery over the scene and keeps its holder for later calls. Returns null when the
  // host shows no gallery, as happens without a delegate or without pictures.
  Gallery<AlbumItem>* open(AlbumAdapter* delegate) {
    holder = GalleryHolder<AlbumItem>::create(delegate);
    holder->showGallery(scene, 100);
    return holder->getHost()->hasGallery() ? holder->getHost()->getGallery() : nullptr;
  }
  static std::string pictureOf(engine::Node* item) {
    return dynamic_cast<GalleryItem<AlbumItem>&>(*item).getPicture()->getTexture()->name();
  }
  // Finds the node by the value of its item, not by its place among the children, so the items in
  // pictures must differ from one another. Returns null if none matches.
  GalleryItem<AlbumItem>* itemAt(Gallery<AlbumItem>* gallery, int index) {
    for (engine::Node* child : gallery->getChildren()) {
      auto& item = dynamic_cast<GalleryItem<AlbumItem>&>(*child);
      if (item.item == pictures.items[static_cast<std::size_t>(index)]) return &item;
    }
    return nullptr;
  }
  void tapItem(GalleryItem<AlbumItem>* item) {
    tap(item->convertToWorldSpace(Vec2(0, 0)));
    // The scene change asked for by a tap shows in getRunningScene() after a frame has run.
    stepFrames(1);
  }

  engine::Scene* scene = nullptr;
  Pictures pictures;
  GalleryHolder<AlbumItem>::Handle holder;
};

TEST_F(AlbumGalleryAdapterTest, LockedPicturesShowTheLockAndOnlyUnlockedOnesOpenTheViewer) {
  Gallery<AlbumItem>* gallery = open(&pictures);
  ASSERT_NE(gallery, nullptr);
  EXPECT_NE(pictureOf(itemAt(gallery, 0)).find("common_ui/circle_side_album_locked.webp"), std::string::npos);
  EXPECT_NE(pictureOf(itemAt(gallery, 1)).find("asset/image/chara/ann_smile.webp"), std::string::npos);
  EXPECT_NE(pictureOf(itemAt(gallery, 2)).find("common_ui/circle_side_album_locked.webp"), std::string::npos);

  tapItem(itemAt(gallery, 0));  // in front, locked
  EXPECT_EQ(director()->getRunningScene(), scene);

  // The unlocked one brought to the front, then tapped: the viewer of its full picture.
  gallery->setOffset(gallery->dotsPerItem());
  // An offset of one dotsPerItem() turns the gallery by one item, from index 0 to index 1; this
  // call places the items accordingly before the tap needs their positions.
  gallery->updatePosition();
  tapItem(itemAt(gallery, 1));
  engine::Scene* viewer = director()->getRunningScene();
  ASSERT_NE(viewer, scene);
  auto* layer = dynamic_cast<AlbumImageScene*>(viewer->getChildren().at(0));
  ASSERT_NE(layer, nullptr);
  bool showsFull = false;
  for (engine::Node* child : layer->getChildren()) {
    auto* sprite = dynamic_cast<engine::Sprite*>(child);
    // Looks for the full picture's path; the thumbnail, ann_smile.webp, would not match.
    showsFull |= sprite != nullptr && sprite->getTexture()->name().find("asset/image/album/wide.webp") != std::string::npos;
  }
  EXPECT_TRUE(showsFull);

  // A tap closes it: the gallery as it was left, with the same front picture.
  tap(Vec2(300, 300));
  stepFrames(1);
  EXPECT_EQ(director()->getRunningScene(), scene);
  EXPECT_TRUE(holder->isOpen());
  // The same gallery object is still there and keeps its offset, so closing the viewer did not
  // rebuild it.
  EXPECT_EQ(gallery->getOffset(), gallery->dotsPerItem());
  EXPECT_EQ(gallery->getTopItem(), itemAt(gallery, 1));
}

TEST_F(AlbumGalleryAdapterTest, TheTitleIsATwelfthOfTheScreenHigh) {
  open(&pictures);
  engine::Label* title = nullptr;
  for (engine::Node* child : holder->getHost()->getChildren()) {
    if (auto* label = dynamic_cast<engine::Label*>(child)) title = label;
  }
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->getString(), "Album");
  // The label's content size is unscaled, so the height on screen needs the scale: 640 / 12 is
  // about 53.3.
  const float height = title->getContentSize().height * title->getScale();
  EXPECT_NEAR(height, 640.f / 12, 0.01);
  // The middle of the title lies half its height below a 30 point gap: 640 - 30 - 26.7 is about
  // 583.3. Horizontally it is centred, at 1136 / 2 = 568.
  EXPECT_NEAR(title->getPositionY(), 640 - 30 - height / 2, 0.01);
  EXPECT_EQ(title->getPositionX(), 568);
}

TEST_F(AlbumGalleryAdapterTest, WithoutADelegateOrPicturesTheNoticeShows) {
  EXPECT_EQ(open(nullptr), nullptr);
  EXPECT_TRUE(logs().contains("Adapter is empty"));
  // Closes a holder that has no delegate to tell, so this does not add to pictures.closes.
  holder->close();
  pictures.items.clear();
  EXPECT_EQ(open(&pictures), nullptr);
  holder->close();
  // One close came from the opening with an empty list: the delegate is told even though no
  // gallery was shown.
  EXPECT_EQ(pictures.closes, 1);
}

}  // namespace
}  // namespace ebrin
