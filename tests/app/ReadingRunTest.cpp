// End-to-end reading of the sample novel by the ebrin executable, headless
// and scripted, each run with a fresh data folder: from the first line to
// each ending through both kinds of choice; on a 4:3 screen; and killed in
// the middle of a chapter, then started again on the same line and read on
// to the last choice.
//
// Screenshots stay in <build>/screenshots/<run>/ for a reader's eye, with
// each run's route (coverage*.json), which ./setup.sh test merges and prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/EbrinProcess.h"
#include "app/RunEbrin.h"
#include "app/coverage/RouteFile.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::Ebrin;
using testing::readFile;
using testing::shownLine;
using testing::subtree;

const std::string kScripts = std::string(EBRIN_SOURCE_DIR) + "/tests/app/reading";

// A run's folder for screenshots and dumps, with its scripts copied in.
std::string prepareRun(const std::string& name, const std::vector<std::string>& scripts) {
    return testing::prepareRun(name, kScripts, scripts);
}

std::string settingsValue(const std::string& dataDir, const std::string& key) {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    if (!store->open(dataDir + "/settings.db")) return "(no settings)";
    const std::string value = store->getStringForKey(key, "");
    engine::SettingsStore::destroyInstance();
    return value;
}

TEST(ReadingRun, FromTheFirstLineThroughBothKindsOfChoiceToAnEnding) {
    const std::string dir = prepareRun("reading", {"read_to_ending.script"});
    engine::testing::TemporaryFolder data;
    // The choices' options and the scripts' calls are traces of the debug level.
    Ebrin ebrin(dir + "/read_to_ending.script", data.path(), dir + "/log.txt",
                {"--coverage", dir + "/coverage.json", "--log-level", "debug"});
    ASSERT_TRUE(ebrin.spawned());
    ASSERT_EQ(ebrin.exitStatus(), 0) << ebrin.log();
    const std::string log = ebrin.log();

    EXPECT_NE(readFile(dir + "/first_line.txt").find("text=\"The ferry's horn rolled across the bay"), std::string::npos);
    const std::string speaker = readFile(dir + "/speaker.txt");
    EXPECT_NE(speaker.find("text=\"Kaede\""), std::string::npos);
    EXPECT_NE(speaker.find("/common/asset/image/chara/kaede_face_smile.webp\""), std::string::npos);
    // Both options of the first choice, then the option that ran its script.
    EXPECT_NE(readFile(dir + "/choice.txt").find("text=\"“Let me catch up with Mio first.”\""), std::string::npos);
    EXPECT_NE(log.find("option: “Sure, lead the way!”"), std::string::npos);
    EXPECT_NE(readFile(dir + "/scenario2.txt").find("text=\"Soon I was standing under the faded blue awning"),
              std::string::npos);
    const std::string share = readFile(dir + "/share.txt");
    EXPECT_NE(share.find("FacebookButton tag=-1 z=10"), std::string::npos);
    EXPECT_NE(share.find("/common/asset/image/album/cg_tea.webp\""), std::string::npos);
    EXPECT_NE(log.find("Lua: setLove(\"Kaede\", 3) is called"), std::string::npos);
    EXPECT_NE(readFile(dir + "/scenario3.txt").find("text=\"The pier at dusk."), std::string::npos);
    EXPECT_NE(readFile(dir + "/fullscreen.txt").find("text=\"The wind off the sea was gentle tonight."),
              std::string::npos);
    EXPECT_NE(log.find("Lua: setLove(\"Mio\", 4) is called"), std::string::npos);
    EXPECT_NE(log.find("Lua: jump(5) is called"), std::string::npos);
    EXPECT_NE(readFile(dir + "/last_line.txt").find("text=\"~ Mio's ending: “A Gap for the Wind” ~\""),
              std::string::npos);
    const std::string ending = readFile(dir + "/ending.txt");
    EXPECT_NE(ending.find("EndingLayer tag=-1 z=9"), std::string::npos);
    EXPECT_NE(ending.find("/common/ui/novel_end_button_tl.webp\""), std::string::npos);
    // The album picked up the three pictures on the way.
    EXPECT_NE(settingsValue(data.path(), "album_gallery").find("<unlocked s=\"3\" w=\"14\"/>"), std::string::npos);
    for (const char* shot : {"first_line", "speaker", "choice", "crossfade", "share", "fullscreen", "ending"})
        EXPECT_TRUE(fs::file_size(dir + "/" + shot + ".png") > 0) << shot;
}

TEST(ReadingRun, TheOptionsThatFavourKaedeLeadToHerEnding) {
    const std::string dir = prepareRun("kaede", {"read_to_kaede_ending.script"});
    engine::testing::TemporaryFolder data;
    Ebrin ebrin(dir + "/read_to_kaede_ending.script", data.path(), dir + "/log.txt",
                {"--coverage", dir + "/coverage.json", "--log-level", "debug"});
    ASSERT_EQ(ebrin.exitStatus(), 0) << ebrin.log();
    const std::string log = ebrin.log();
    EXPECT_NE(log.find("Lua: setLove(\"Kaede\", 2) is called"), std::string::npos);
    EXPECT_NE(log.find("Lua: jump(4) is called"), std::string::npos);
    EXPECT_NE(readFile(dir + "/last_line.txt").find("text=\"~ Kaede's ending: “Milk Tea at Dawn” ~\""),
              std::string::npos);
    coverage::Route route;
    std::string error;
    ASSERT_TRUE(coverage::readRoute(dir + "/coverage.json", &route, &error)) << error;
    EXPECT_EQ(route.language, "en");
    EXPECT_TRUE(route.options.count({1, 19, 1}) && route.options.count({2, 7, 2}) && route.options.count({3, 17, 3}));
    EXPECT_TRUE(route.items.count({4, 7}));
    EXPECT_FALSE(route.items.count({5, 1}));
}

TEST(ReadingRun, AFourToThreeScreenIsLetterboxed) {
    const std::string dir = prepareRun("letterbox", {"letterbox.script"});
    engine::testing::TemporaryFolder data;
    Ebrin ebrin(dir + "/letterbox.script", data.path(), dir + "/log.txt",
                {"--size", "1024x768", "--coverage", dir + "/coverage.json"});
    ASSERT_EQ(ebrin.exitStatus(), 0) << ebrin.log();
    const std::string dump = readFile(dir + "/letterbox_speaker.txt");
    // Two black bands of (768 − 1024 / 1136 × 640) / 2 over the stage, above and below.
    EXPECT_NE(dump.find("LayerColor tag=-1 z=2 pos=(0, 672.451) scale=(1, 1) visible=1 opacity=255 box=(0, 672.451, "
                        "1024, 95.5493)"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("LayerColor tag=-1 z=3 pos=(0, 0) scale=(1, 1) visible=1 opacity=255 box=(0, 0, 1024, 95.5493)"),
              std::string::npos);
    // The text window spans the screen's width above the lower band.
    EXPECT_NE(dump.find("box=(30.72, 104.341, 962.56, 198.346) text=\"“Heeey! \?\?\?! Over here!”\""),
              std::string::npos)
        << dump;
}

TEST(ReadingRun, KilledInTheMiddleOfAChapterItResumesOnTheSameLine) {
    const std::string dir = prepareRun("resume", {"before_kill.script", "after_kill.script"});
    engine::testing::TemporaryFolder data;
    {
        Ebrin first(dir + "/before_kill.script", data.path(), dir + "/before_log.txt",
                    {"--coverage", dir + "/coverage_before.json"});
        ASSERT_TRUE(first.waitForLog("script: dump " + dir + "/before.txt")) << first.log();
        ASSERT_TRUE(first.running()) << first.log();
        first.killHard();
    }
    // What survived the kill: the snapshot taken just before the line on screen.
    const std::string saved = settingsValue(data.path(), "auto_save");
    EXPECT_NE(saved.find("<NovelScene scenarioID=\"2\" wordID=\"12\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<AudioEngine filename=\"asset/sound/bgm/or_milktea.m4a\"/>"), std::string::npos);

    // The killed run's route holds what it reached up to the kill, its options included.
    coverage::Route route;
    std::string error;
    ASSERT_TRUE(coverage::readRoute(dir + "/coverage_before.json", &route, &error)) << error;
    EXPECT_TRUE(route.options.count({1, 19, 2}) && route.options.count({2, 7, 3}));
    EXPECT_TRUE(route.items.count({2, 12}));

    Ebrin second(dir + "/after_kill.script", data.path(), dir + "/after_log.txt",
                 {"--coverage", dir + "/coverage_after.json", "--log-level", "debug"});
    ASSERT_EQ(second.exitStatus(), 0) << second.log();
    const std::string log = second.log();
    EXPECT_NE(log.find("restored (2, 12): stage [bg_shop:evening kaede:sad] "
                       "music [asset/sound/bgm/or_milktea.m4a] loves [Kaede=1 Mio=2]"),
              std::string::npos)
        << log;

    const std::string before = readFile(dir + "/before.txt");
    const std::string after = readFile(dir + "/after.txt");
    ASSERT_NE(before.find("text=\"“…Kaede, sorry. Could I borrow some of your candles?"), std::string::npos);
    EXPECT_EQ(subtree(after, "WordLayer"), subtree(before, "WordLayer"));
    EXPECT_EQ(subtree(after, "ImageLayer"), subtree(before, "ImageLayer"));
    EXPECT_NE(subtree(after, "ImageLayer").find("/common/asset/image/chara/mio_face_troubled.webp\""),
              std::string::npos);

    // Read on from the restored loves (Kaede 1, Mio 2): staying beside Kaede
    // at the pier tips them her way, to her ending.
    EXPECT_NE(log.find("option: “Stay beside Kaede.”"), std::string::npos);
    EXPECT_NE(log.find("Lua: setLove(\"Kaede\", 5) is called"), std::string::npos);
    EXPECT_NE(log.find("Lua: jump(4) is called"), std::string::npos);
    EXPECT_EQ(shownLine(readFile(dir + "/kaede_ending.txt")),
              "Kaede and I stayed on the pier until the thermos was empty and the sky began to pale.");
    ASSERT_TRUE(coverage::readRoute(dir + "/coverage_after.json", &route, &error)) << error;
    EXPECT_TRUE(route.options.count({3, 17, 1}));
    EXPECT_TRUE(route.items.count({4, 1}));
}

}  // namespace
}  // namespace ebrin::app
