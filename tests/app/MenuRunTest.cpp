// The in-scene menu end to end: the ebrin shell, in process, headless and
// scripted, reading the sample novel with a fresh data folder; every entry
// used once, then the reading scene started again on the same data.
//
// Screenshots and dumps stay in <build>/screenshots/menu/ for a reader's eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/RunEbrin.h"
#include "engine/core/Log.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::shownLine;
using testing::subtree;

const std::string kScripts = std::string(EBRIN_SOURCE_DIR) + "/tests/app/menu";

// The direct children of the first node of `kind` in a dump, by kind.
std::vector<std::string> childKinds(const std::string& dump, const std::string& kind) {
    const std::string tree = subtree(dump, kind);
    std::vector<std::string> kinds;
    const std::size_t depth = tree.find_first_not_of(' ') + 2;
    std::size_t at = 0;
    while (at < tree.size()) {
        const std::size_t end = tree.find('\n', at);
        const std::string line = tree.substr(at, end - at);
        at = end + 1;
        if (line.find_first_not_of(' ') == depth) kinds.push_back(line.substr(depth, line.find(' ', depth) - depth));
    }
    return kinds;
}


class MenuRun : public ::testing::Test, protected testing::RunEbrin {
protected:
    // Plays a script of the run's folder, where it writes.
    int playScript(const std::string& name) { return playFile(dir + "/" + name, {"--scene", "novel"}); }
    std::string dump(const std::string& name) const { return readFile(dir + "/" + name); }

    const std::string dir = testing::prepareRun("menu", kScripts, {"every_entry.script", "after_restart.script"});
};

TEST_F(MenuRun, EveryEntryDoesWhatItSaysAndTheCommentChoiceSurvivesARestart) {
    engine::LogCapture logs;
    ASSERT_EQ(playScript("every_entry.script"), 0);
    {
        std::ofstream out(dir + "/log.txt");
        for (const std::string& line : logs.texts()) out << line << "\n";
    }

    // The panel out, with the name plate and sixteen rows.
    const std::string open = dump("open.txt");
    EXPECT_NE(subtree(open, "Slider").find("Layer tag=-1 z=10 pos=(0, 0)"), std::string::npos) << open;
    EXPECT_EQ(childKinds(open, "LinearLayer"),
              (std::vector<std::string>{"CommonMenuNamePlate", "Layer", "CheckButton", "CheckButton", "CheckButton",
                                        "TapButton",
                                        "Layer", "TapButton", "TapButton", "Layer", "TapButton", "Layer",
                                        "TapButton", "TapButton", "TapButton", "Layer"}));
    const std::string plate = subtree(open, "CommonMenuNamePlate");
    EXPECT_NE(plate.find("text=\"???\""), std::string::npos) << plate;
    EXPECT_NE(plate.find("text=\"900\""), std::string::npos);
    EXPECT_NE(plate.find("/ui/menu_jewel_jeweltext.webp\""), std::string::npos);

    // Auto reading on: the line changed by itself; off: it stays.
    EXPECT_NE(shownLine(dump("auto_on_1.txt")), shownLine(dump("auto_on_2.txt")));
    EXPECT_FALSE(shownLine(dump("auto_off_1.txt")).empty());
    EXPECT_EQ(shownLine(dump("auto_off_1.txt")), shownLine(dump("auto_off_2.txt")));

    EXPECT_NE(dump("comments_off.txt").find("CommentLayer tag=-1 z=9 pos=(0, 0) scale=(1, 1) visible=0"),
              std::string::npos);

    // The screens and galleries: each opens over the scene.
    EXPECT_NE(dump("backlog.txt").find("LogScene tag=-1 z=100"), std::string::npos);
    EXPECT_NE(dump("settings.txt").find("SettingScene tag=-1 z=100"), std::string::npos);
    for (const char* gallery : {"timeline.txt", "album.txt", "lineup.txt"})
        EXPECT_NE(dump(gallery).find("GalleryLayer tag=-1 z=100"), std::string::npos) << gallery;

    // Credits and support, named without their query (which carries a key).
    const std::regex page("web view: http://127\\.0\\.0\\.1:[0-9]+/api/webview/(credit|contact)\\.php");
    std::vector<std::string> pages;
    for (const std::string& line : logs.texts())
        if (std::regex_search(line, page)) pages.push_back(line.substr(line.rfind('/') + 1));
    EXPECT_EQ(pages, (std::vector<std::string>{"credit.php", "contact.php"}));

    // Dragged past its end, the list came back to rest on it.
    EXPECT_NE(subtree(dump("scrolled.txt"), "VerticalScrollLayer").find("LinearLayer tag=-1 z=0 pos=(0, 0) "),
              std::string::npos);
    EXPECT_NE(dump("closed_again.txt").find("Layer tag=-1 z=10 pos=(-448, 0)"), std::string::npos);
    for (const char* shot : {"closed", "opening", "open", "dragged", "scrolled"})
        EXPECT_GT(fs::file_size(dir + "/" + shot + ".png"), 0u) << shot;

    // Started again, the comments stay off, and the toggle shows it.
    ASSERT_EQ(playScript("after_restart.script"), 0);
    EXPECT_NE(dump("restarted.txt").find("CommentLayer tag=-1 z=9 pos=(0, 0) scale=(1, 1) visible=0"),
              std::string::npos);
    const std::string toggle = subtree(dump("restarted_open.txt"), "CheckButton", 2);
    EXPECT_NE(toggle.find("/ui/menu_item_menutext_comment.webp\""), std::string::npos) << toggle;
    EXPECT_NE(toggle.find("Sprite tag=3 z=1 pos=(12.8, 8) scale=(1, 1) visible=1"), std::string::npos) << toggle;
    EXPECT_NE(toggle.find("Sprite tag=2 z=1 pos=(12.8, 8) scale=(1, 1) visible=0"), std::string::npos);
}

}  // namespace
}  // namespace ebrin::app
