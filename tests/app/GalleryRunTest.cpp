// The galleries end to end, headless: the ebrin shell scripted from the
// sample novel's ending into the lineup (against the embedded server, and
// against none) and the timeline, through a restart at a chapter; and the
// album with the picture viewer over the reading scene, drawn frame by frame.
//
// Screenshots stay in <build>/screenshots/galleries/ for a reader's eye.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunEbrin.h"
#include "engine/core/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/MenuItem.h"
#include "engine/render/SdlRenderer.h"
#include "engine/testing/DrawnEngineTest.h"
#include "extension/ShareButtons.h"
#include "io/ConfigCenter.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scene/AlbumImageScene/AlbumImageScene.h"
#include "scene/CommonUI/AlbumGalleryAdapter.h"
#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/Singletons.h"
#include "view/GalleryHolder.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

const std::string kShots = std::string(EBRIN_SCREENSHOT_DIR) + "/galleries";

// The reading run of the sample novel up to Mio's ending screen, without
// its own pictures and its quit.
std::string readToTheEnding() {
  std::istringstream lines(readFile(std::string(EBRIN_SOURCE_DIR) + "/tests/app/reading/read_to_ending.script"));
  std::string script;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("screenshot", 0) == 0 || line.rfind("dump", 0) == 0 || line.rfind("quit", 0) == 0) continue;
    script += line + "\n";
  }
  return script;
}

// A script whose "OUT/" names are files of the screenshots' folder.
std::string inShots(std::string script) {
  for (std::size_t at = script.find("OUT/"); at != std::string::npos; at = script.find("OUT/", at)) {
    script.replace(at, 3, kShots);
  }
  return script;
}

std::string shot(const std::string& name) { return readFile(kShots + "/" + name); }

// The dump's lines that contain every one of `fragments`.
std::size_t linesWith(const std::string& dump, std::initializer_list<const char*> fragments) {
  std::istringstream lines(dump);
  std::size_t count = 0;
  for (std::string line; std::getline(lines, line);) {
    bool all = true;
    for (const char* fragment : fragments) all = all && line.find(fragment) != std::string::npos;
    count += all;
  }
  return count;
}

class GalleryRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::remove_all(kShots);
    fs::create_directories(kShots);
  }
  // A run that starts from the data the first run left at the ending.
  static void startFrom(const testing::RunEbrin& from, testing::RunEbrin& to) {
    fs::copy(from.dataDir(), to.dataDir(), fs::copy_options::recursive);
  }
};

TEST_F(GalleryRunTest, FromTheEndingIntoTheLineupAndTheTimelineAndBackToReading) {
  // 1. Read to the end and open the lineup: the two titles of the server's
  //    lineup with their icons, badges, stars and "soon".
  testing::RunEbrin reading;
  ASSERT_EQ(reading.play(readToTheEnding() + inShots(R"(
dump OUT/ending.txt
tap 568 370
wait 3
screenshot OUT/lineup.png
dump OUT/lineup.txt
tap 568 320
expect-log web view: https://store.example/ebrin/lanterns-of-the-quiet-harbor
drag 900 320 400 320 2
wait 3
screenshot OUT/lineup_soon.png
dump OUT/lineup_soon.txt
tap 1065 569
wait 0.5
dump OUT/lineup_closed.txt
quit
)"),
                         {"--scene", "novel"}),
            0);
  EXPECT_EQ(linesWith(shot("ending.txt"), {"EndingLayer"}), 1u);
  const std::string lineup = shot("lineup.txt");
  EXPECT_EQ(linesWith(lineup, {"GalleryItem ", "visible=1"}), 2u) << lineup;
  EXPECT_EQ(linesWith(lineup, {"tag=8472390", "/static/lineup_1.webp\""}), 1u);
  EXPECT_EQ(linesWith(lineup, {"tag=8472390", "/static/lineup_2.webp\""}), 1u);
  EXPECT_EQ(linesWith(lineup, {"circle_center_lu_badge_new.webp"}), 1u);
  EXPECT_EQ(linesWith(lineup, {"circle_center_lu_badge_hot.webp"}), 1u);
  EXPECT_EQ(linesWith(lineup, {"tag=234345248", "visible=1", "text=\"(128)\""}), 1u);
  EXPECT_EQ(linesWith(lineup, {"footer_lu_rating_star_full.webp"}), 4u);
  EXPECT_EQ(linesWith(lineup, {"footer_lu_rating_star_half.webp"}), 1u);
  EXPECT_EQ(linesWith(lineup, {"tag=353437664", "visible=0"}), 1u);
  EXPECT_EQ(linesWith(lineup, {"text=\"Titles: 2\""}), 1u);
  // Dragged to the second title, which is not out yet.
  const std::string soon = shot("lineup_soon.txt");
  EXPECT_EQ(linesWith(soon, {"tag=353437664", "visible=1", "footer_lu_soon.webp"}), 1u) << soon;
  EXPECT_EQ(linesWith(soon, {"tag=234345248", "visible=0"}), 1u);
  // Closed: the ending screen went when the gallery opened.
  EXPECT_EQ(linesWith(shot("lineup_closed.txt"), {"GalleryLayer"}), 0u);
  EXPECT_EQ(linesWith(shot("lineup_closed.txt"), {"EndingLayer"}), 0u);

  // 2. Against a server that does not answer: the notice, and the close
  //    button still works; the next tap on the stage finds the end again.
  testing::RunEbrin offline;
  startFrom(reading, offline);
  ASSERT_EQ(offline.play(inShots(R"(
wait 1.5
tap 568 370
wait 3
screenshot OUT/lineup_no_server.png
dump OUT/lineup_no_server.txt
tap 1065 569
wait 0.5
dump OUT/lineup_no_server_closed.txt
tap 700 450
wait 1
dump OUT/ending_again.txt
quit
)"),
                         {"--scene", "novel", "--api-url", "http://127.0.0.1:1"}),
            0);
  const std::string away = shot("lineup_no_server.txt");
  EXPECT_EQ(linesWith(away, {"notice_desc_errorconnect.webp"}), 1u) << away;
  EXPECT_EQ(linesWith(away, {"Gallery tag="}), 0u);
  EXPECT_EQ(linesWith(away, {"Now loading..."}), 0u);
  EXPECT_EQ(linesWith(shot("lineup_no_server_closed.txt"), {"GalleryLayer"}), 0u);
  EXPECT_EQ(linesWith(shot("ending_again.txt"), {"EndingLayer"}), 1u);

  // 3. The timeline: the points passed. Dragged by one item it snaps; a
  //    point is tapped, cancelled, tapped again and confirmed, and reading
  //    restarts at that chapter with its snapshot.
  testing::RunEbrin timeline;
  startFrom(reading, timeline);
  ASSERT_EQ(timeline.play(inShots(R"(
wait 1.5
tap 568 270
wait 1
screenshot OUT/timeline.png
dump OUT/timeline.txt
drag 700 320 500 320 1
wait 3
screenshot OUT/timeline_dragged.png
dump OUT/timeline_dragged.txt
tap 795 320
wait 0.5
screenshot OUT/timeline_alert.png
dump OUT/timeline_alert.txt
tap 884 183
wait 0.5
dump OUT/timeline_cancelled.txt
tap 795 320
wait 0.5
tap 252 183
wait 3
screenshot OUT/timeline_restarted.png
dump OUT/timeline_restarted.txt
quit
)"),
                          {"--scene", "novel"}),
            0);
  const std::string points = shot("timeline.txt");
  // Mio's way: chapters 1 to 3 with their choices, and her ending; not Kaede's.
  EXPECT_EQ(linesWith(points, {"GalleryItem "}), 7u) << points;
  EXPECT_EQ(linesWith(points, {"ribbon_end_mio.webp"}), 1u);
  EXPECT_EQ(linesWith(points, {"ribbon_end_kaede.webp"}), 0u);
  EXPECT_EQ(linesWith(points, {"text=\"Timeline\""}), 1u);
  // At rest after the drag: exactly one item centred, and it is the first choice.
  const std::string dragged = shot("timeline_dragged.txt");
  EXPECT_EQ(linesWith(dragged, {"GalleryItem ", "z=0 pos=(0, 0)", "visible=1"}), 1u) << dragged;
  EXPECT_EQ(linesWith(dragged, {"GalleryItem ", "pos=(227.2, 0)"}), 1u);
  EXPECT_EQ(linesWith(shot("timeline_alert.txt"), {"TimelineAlert"}), 1u);
  EXPECT_EQ(linesWith(shot("timeline_cancelled.txt"), {"TimelineAlert"}), 0u);
  EXPECT_EQ(linesWith(shot("timeline_cancelled.txt"), {"GalleryLayer"}), 1u);
  const std::string restarted = shot("timeline_restarted.txt");
  EXPECT_EQ(linesWith(restarted, {"GalleryLayer"}), 0u) << restarted;
  EXPECT_EQ(linesWith(restarted, {"text=\"Soon I was standing under the faded blue awning"}), 1u) << restarted;
  for (const char* picture : {"lineup.png", "lineup_soon.png", "lineup_no_server.png", "timeline.png",
                              "timeline_dragged.png", "timeline_alert.png", "timeline_restarted.png"}) {
    EXPECT_GT(fs::file_size(kShots + "/" + picture), 0u) << picture;
  }
}

// The reading scene over the sample novel, drawn headless, with the album
// opened through the scene's gallery hook.
class AlbumRunTest : public engine::testing::DrawnEngineTest {
 protected:
  void SetUp() override {
    DrawnEngineTest::SetUp();
    engine::FileUtils::getInstance()->setSearchPaths({std::string(EBRIN_SOURCE_DIR) + "/package"});
    platform::desktop::setUrlOpener([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    platform::desktop::setUrlOpener(nullptr);
    DrawnEngineTest::TearDown();
    // The shell's runs after this one start without this test's album and cursor.
    destroyCoreSingletons();
  }
  void screenshot(const std::string& name) {
    engine::Scene* scene = director()->getRunningScene();
    engine::SurfacePtr frame =
        device->captureFrame([&] { scene->visit(*device, engine::AffineTransform::identity()); });
    ASSERT_TRUE(frame);
    EXPECT_EQ(engine::savePng(frame.get(), kShots + "/" + name), "");
  }

  std::vector<std::string> opened;
};

TEST_F(AlbumRunTest, AnUnlockedPictureOpensTheViewerWhichClosesBackToTheGallery) {
  // Resumed just before the line that unlocks the tea-house picture.
  ConfigCenter::getInstance()->setAutoSave(
      "<ImageLayer state=\"\"/><WordLayer fullscreen=\"false\"/><AudioEngine filename=\"\"/>"
      "<NovelScene scenarioID=\"2\" wordID=\"4\"/>");
  NovelScene* scene = NovelScene::create();
  runScene(scene);
  ASSERT_TRUE(stepUntil([scene] { return scene->isTouchEnabled(); }));
  tap(engine::Vec2(700, 450));
  ASSERT_TRUE(Album::getInstance()->getAlbumItems().at(0).unlocked);

  ASSERT_TRUE(scene->showAlbumGallery());
  stepFrames(2);
  screenshot("album.png");
  Gallery<AlbumItem>* gallery = scene->getAlbumHolder()->getHost()->getGallery();
  ASSERT_EQ(gallery->getChildrenCount(), 3u);
  std::vector<std::string> pictures;
  for (engine::Node* child : gallery->getChildren()) {
    auto& item = dynamic_cast<GalleryItem<AlbumItem>&>(*child);
    pictures.push_back(item.getPicture()->getTexture()->name());
  }
  EXPECT_EQ(std::count_if(pictures.begin(), pictures.end(),
                          [](const std::string& p) { return p.find("circle_side_album_locked") != std::string::npos; }),
            2);
  EXPECT_NE(gallery->getTopItem(), nullptr);

  // The unlocked picture is the first, in front: tapped, the viewer.
  tap(engine::Vec2(568, 320));
  stepFrames(2);
  engine::Scene* viewer = director()->getRunningScene();
  ASSERT_NE(viewer, scene);
  auto* layer = dynamic_cast<AlbumImageScene*>(viewer->getChildren().at(0));
  ASSERT_NE(layer, nullptr);
  screenshot("album_viewer.png");

  // A share button shares and leaves the viewer open.
  tap(layer->getTwitterButton()->getItem()->convertToWorldSpace(engine::Vec2(10, 10)));
  stepFrames(1);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("https://twitter.com/intent/tweet?text=", 0), 0u) << opened[0];
  EXPECT_EQ(director()->getRunningScene(), viewer);

  // A tap closes it, back to the same gallery.
  tap(engine::Vec2(300, 300));
  stepFrames(2);
  EXPECT_EQ(director()->getRunningScene(), scene);
  EXPECT_TRUE(scene->getAlbumHolder()->isOpen());
  EXPECT_EQ(scene->getAlbumHolder()->getHost()->getGallery(), gallery);
  screenshot("album_back.png");
}

}  // namespace
}  // namespace ebrin::app
