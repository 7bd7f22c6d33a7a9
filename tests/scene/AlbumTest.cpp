/*
 * Checks the album's two sources: the list of pictures, which comes from the package, and the
 * unlocked flags, which are kept in the settings store as a run of XML elements. Reaching a line
 * calls unLock with its two ids, and getAlbumItems joins both sources. Album is a singleton that
 * holds the flags in memory, so a test has to destroy it to see what was really stored.
 */
#include "scene/NovelScene/Album.h"

#include <gtest/gtest.h>

#include "engine/store/SettingsStore.h"
#include "scene/PackageTest.h"

namespace ebrin {
namespace {

class AlbumTest : public testing::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useFixture("script/collection");
  }
  Album* album() { return Album::getInstance(); }
  void restart() { Album::destroyInstance(); }
  std::string stored() {
    // The default tells a key that was never written from one holding an empty string.
    return engine::SettingsStore::getInstance()->getStringForKey("album_gallery", "<absent>");
  }
};

TEST_F(AlbumTest, PicturesInIdOrderFirstOfEqualIdsWins) {
  EXPECT_EQ(album()->getAlbumItems(), (std::vector<AlbumItem>{
                                          {"thumb/a.webp", "full/a.webp", false},  // (1, 4)
                                          {"thumb/b.webp", "full/b.webp", false},  // (2, 7)
                                          {"thumb/c.webp", "full/c.webp", false},  // (5, 2), nested
                                      }));
}

TEST_F(AlbumTest, ReachingALineUnlocksItsPictureForGood) {
  // Lines without a picture write nothing while nothing is unlocked.
  album()->unLock(1, 1);
  album()->unLock(4, 1);
  EXPECT_EQ(stored(), "<absent>");

  album()->unLock(5, 2);
  EXPECT_EQ(stored(), "<unlocked s=\"5\" w=\"2\"/>\n");
  album()->unLock(1, 4);
  album()->unLock(1, 4);
  // Flags are written in id order, not in the order of unlocking, and unlocking (1, 4) twice
  // leaves one element.
  EXPECT_EQ(stored(), "<unlocked s=\"1\" w=\"4\"/>\n\n<unlocked s=\"5\" w=\"2\"/>\n");
  EXPECT_EQ(album()->getAlbumItems()[0], AlbumItem("thumb/a.webp", "full/a.webp", true));
  EXPECT_FALSE(album()->getAlbumItems()[1].unlocked);
  // Every line writes the flags again, also one without a picture.
  engine::SettingsStore::getInstance()->setStringForKey("album_gallery", "");
  // The store was emptied behind the album's back; the flags come back from memory, though (3, 3)
  // has no picture.
  album()->unLock(3, 3);
  EXPECT_EQ(stored(), "<unlocked s=\"1\" w=\"4\"/>\n\n<unlocked s=\"5\" w=\"2\"/>\n");

  // The next album() call makes a new instance, which can know the flags only from the store.
  restart();
  const auto items = album()->getAlbumItems();
  EXPECT_TRUE(items[0].unlocked);
  EXPECT_FALSE(items[1].unlocked);
  EXPECT_TRUE(items[2].unlocked);
}

TEST_F(AlbumTest, StoredFlagsThatMeanNothingUnlockNothing) {
  struct Case {
    const char* stored;
    std::vector<bool> unlocked;
  };
  // An id pair without a picture is ignored, and the element's name does not matter: "any" unlocks
  // (2, 7), the second picture. Text that is cut off unlocks nothing.
  const Case cases[] = {
      {"<unlocked s=\"9\" w=\"9\"/><any s=\"2\" w=\"7\"/>", {false, true, false}},
      {"<unlocked s=\"1\" w=\"4\"", {false, false, false}},
      {"", {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Destroyed before the write, so the instance made by getAlbumItems below starts from this
    // case's string.
    restart();
    engine::SettingsStore::getInstance()->setStringForKey("album_gallery", c.stored);
    std::vector<bool> unlocked;
    for (const auto& item : album()->getAlbumItems()) unlocked.push_back(item.unlocked);
    EXPECT_EQ(unlocked, c.unlocked);
  }
}

TEST_F(AlbumTest, AMissingCollectionGivesAnEmptyAlbum) {
  useWrittenPackage();
  EXPECT_TRUE(album()->getAlbumItems().empty());
  album()->unLock(1, 4);
  // With no picture to unlock there are no flags, so nothing is written.
  EXPECT_EQ(stored(), "<absent>");
}

}  // namespace
}  // namespace ebrin
