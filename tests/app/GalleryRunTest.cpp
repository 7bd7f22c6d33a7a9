// The galleries end to end, headless: the ebrin shell scripted from the
// sample novel's ending into the lineup (against the embedded server, and
// against none) and the timeline, through a restart at a chapter; and the
// album, opened from the menu, with the picture viewer.
//
// Screenshots stay in <build>/screenshots/galleries/{ending,album}/ for a reader's eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/RunEbrin.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::subtree;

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
  // The run's own folder under the screenshots' folder, emptied (the runs
  // may go side by side).
  void useFolder(const std::string& name) {
    dir = kShots + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // A script whose "OUT/" names are files of the run's folder.
  std::string inShots(std::string script) const {
    for (std::size_t at = script.find("OUT/"); at != std::string::npos; at = script.find("OUT/", at)) {
      script.replace(at, 3, dir);
    }
    return script;
  }
  std::string shot(const std::string& name) const { return readFile(dir + "/" + name); }

  // A run that starts from the data the first run left at the ending.
  static void startFrom(const testing::RunEbrin& from, testing::RunEbrin& to) {
    fs::copy(from.dataDir(), to.dataDir(), fs::copy_options::recursive);
  }

  std::string dir;
};

TEST_F(GalleryRunTest, FromTheEndingIntoTheLineupAndTheTimelineAndBackToReading) {
  useFolder("ending");
  // 1. Read to the end and open the lineup: the two titles of the server's
  //    lineup with their icons, badges, stars and "soon".
  testing::RunEbrin reading;
  ASSERT_EQ(reading.play(readToTheEnding() + inShots(R"(
dump OUT/ending.txt
tap-node picture=ui/novel_end_button_lu.webp
wait-for node picture=/static/lineup_1.webp
wait-for node picture=/static/lineup_2.webp
wait 0.5
screenshot OUT/lineup.png
dump OUT/lineup.txt
tap-node picture=/static/lineup_1.webp
expect-log web view: https://store.example/ebrin/lanterns-of-the-quiet-harbor
drag 900 320 400 320 2
wait 3
screenshot OUT/lineup_soon.png
dump OUT/lineup_soon.txt
tap-node picture=common_ui/button_close.webp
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
tap-node picture=ui/novel_end_button_lu.webp
wait-for node picture=ui/notice_desc_errorconnect.webp
screenshot OUT/lineup_no_server.png
dump OUT/lineup_no_server.txt
tap-node picture=common_ui/button_close.webp
wait 0.5
dump OUT/lineup_no_server_closed.txt
tap 700 450
wait-for node kind=EndingLayer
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
tap-node picture=ui/novel_end_button_tl.webp
wait 1
screenshot OUT/timeline.png
dump OUT/timeline.txt
drag 700 320 500 320 1
wait 3
screenshot OUT/timeline_dragged.png
dump OUT/timeline_dragged.txt
tap-node picture=asset/image/timeline/ribbon_ch2.webp
wait-for node kind=TimelineAlert
screenshot OUT/timeline_alert.png
dump OUT/timeline_alert.txt
tap-node picture=common_ui/circle_center_cancel.webp
wait 0.5
dump OUT/timeline_cancelled.txt
tap-node picture=asset/image/timeline/ribbon_ch2.webp
wait-for node kind=TimelineAlert
tap-node picture=common_ui/circle_center_ok.webp
wait-for node text=slightly out of tune.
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
    EXPECT_GT(fs::file_size(dir + "/" + picture), 0u) << picture;
  }
}

TEST_F(GalleryRunTest, TheAlbumAfterAPictureIsUnlockedAndThePictureViewer) {
  useFolder("album");
  // Read up to the tea house's picture, then open the album from the menu:
  // that picture unlocked, the other two locked. The viewer opens on it,
  // shares, and a tap closes it back to the same gallery.
  testing::RunEbrin reading;
  ASSERT_EQ(reading.play(inShots(R"(
wait-for node text=just as I remembered it.
advance 18
choose Sure, lead the way!
wait-for node text=slightly out of tune.
advance 4
wait-for node text=stirred exactly three times.
tap-node picture=common_ui/button_menu.webp
wait 1
tap-node picture=ui/menu_item_menutext_album.webp
wait 1
screenshot OUT/album.png
dump OUT/album.txt
tap-node picture=asset/image/album/thumb_tea.webp
wait-for node kind=AlbumImageScene
screenshot OUT/album_viewer.png
dump OUT/album_viewer.txt
tap-node picture=common_ui/button_share_tw.webp
expect-log web view: https://twitter.com/intent/tweet
dump OUT/album_shared.txt
tap 300 300
wait-for node kind=GalleryLayer
screenshot OUT/album_back.png
dump OUT/album_back.txt
tap-node picture=common_ui/button_close.webp
wait 0.5
dump OUT/album_closed.txt
quit
)"),
                         {"--scene", "novel"}),
            0);
  const std::string album = shot("album.txt");
  EXPECT_EQ(linesWith(album, {"GalleryItem ", "visible=1"}), 3u) << album;
  EXPECT_EQ(linesWith(album, {"tag=8472390", "common_ui/circle_side_album_locked.webp"}), 2u);
  EXPECT_EQ(linesWith(album, {"tag=8472390", "asset/image/album/thumb_tea.webp"}), 1u);
  EXPECT_EQ(linesWith(album, {"text=\"Album\""}), 1u);
  const std::string viewer = shot("album_viewer.txt");
  EXPECT_EQ(linesWith(viewer, {"AlbumImageScene"}), 1u) << viewer;
  EXPECT_EQ(linesWith(viewer, {"Sprite tag=-1 z=-2", "asset/image/album/cg_tea.webp"}), 1u);
  EXPECT_EQ(linesWith(viewer, {"z=-1", "common_ui/still_footer.webp"}), 1u);
  EXPECT_EQ(linesWith(shot("album_shared.txt"), {"AlbumImageScene"}), 1u);
  // Back in the same gallery, the same picture in front.
  const std::string back = shot("album_back.txt");
  EXPECT_EQ(linesWith(back, {"AlbumImageScene"}), 0u);
  EXPECT_EQ(linesWith(back, {"GalleryItem ", "z=0 pos=(0, 0)", "visible=1"}), 1u);
  EXPECT_EQ(subtree(back, "Gallery"), subtree(album, "Gallery"));
  EXPECT_EQ(linesWith(shot("album_closed.txt"), {"GalleryLayer"}), 0u);
  for (const char* picture : {"album.png", "album_viewer.png", "album_back.png"}) {
    EXPECT_GT(fs::file_size(dir + "/" + picture), 0u) << picture;
  }
}

}  // namespace
}  // namespace ebrin::app
