// End-to-end reading of the sample novel by the ebrin executable, headless
// and scripted, each run with a fresh data folder: from the first line to
// each ending through both kinds of choice; on a 4:3 screen; and killed in
// the middle of a chapter, then started again on the same line and read on
// to the last choice.
//
// Screenshots stay in <build>/screenshots/<run>/ for a reader's eye, with
// each run's route (coverage*.json), which ./setup.sh test merges and prints.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/EbrinProcess.h"
#include "app/RunEbrin.h"
#include "app/coverage/RouteFile.h"
#include "engine/testing/EngineTest.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::Ebrin;
using testing::readFile;
using testing::shownLine;
using testing::storedString;
using testing::subtree;

const std::string kScripts = std::string(EBRIN_SOURCE_DIR) + "/tests/app/reading";

// A run's folder for screenshots and dumps, with its scripts copied in.
std::string prepareRun(const std::string& name, const std::vector<std::string>& scripts) {
    return testing::prepareRun(name, kScripts, scripts);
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
    EXPECT_NE(storedString(data.path(), "album_gallery").find("<unlocked s=\"3\" w=\"14\"/>"), std::string::npos);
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

// Where a picture in a dump shows: the part of its box (frame points, y up)
// covered by its pixels of at least half opacity.
struct Shown {
    std::string picture;
    double left, bottom, right, top;
    bool overlaps(const Shown& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
};

std::vector<Shown> shownPictures(const std::string& dump, const std::string& ending) {
    std::vector<Shown> found;
    const std::regex line("visible=1 opacity=255 box=\\(([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+), ([-0-9.e+]+)\\) "
                          "picture=\"([^\"]*" + ending + ")\"");
    for (auto it = std::sregex_iterator(dump.begin(), dump.end(), line); it != std::sregex_iterator(); ++it) {
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]), w = std::stod((*it)[3]), h = std::stod((*it)[4]);
        SDL_Surface* loaded = IMG_Load((*it)[5].str().c_str());
        if (loaded == nullptr) {
            ADD_FAILURE() << IMG_GetError();
            continue;
        }
        SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        int left = pixels->w, right = -1, top = pixels->h, bottom = -1;
        for (int py = 0; py < pixels->h; ++py) {
            const auto* row = static_cast<const Uint8*>(pixels->pixels) + py * pixels->pitch;
            for (int px = 0; px < pixels->w; ++px) {
                if (row[4 * px + 3] < 128) continue;
                left = std::min(left, px);
                right = std::max(right, px + 1);
                top = std::min(top, py);
                bottom = std::max(bottom, py + 1);
            }
        }
        const double kx = w / pixels->w, ky = h / pixels->h;
        found.push_back({ending, x + left * kx, y + h - bottom * ky, x + right * kx, y + h - top * ky});
        SDL_FreeSurface(pixels);
    }
    return found;
}

struct Screen {
    int width, height;
};

void PrintTo(const Screen& s, std::ostream* out) { *out << s.width << "x" << s.height; }

class ChoiceRun : public ::testing::TestWithParam<Screen> {};

// The choice of three options: the heading and the options clear the comment
// bar along the top, the menu's tab at the top left and one another.
TEST_P(ChoiceRun, ShowsTheHeadingAndTheOptionsClearOfTheBarTheTabAndEachOther) {
    const Screen& screen = GetParam();
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const std::string dir = std::string(EBRIN_SCREENSHOT_DIR) + "/choice/" + size;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/run.script") << "advance 18\nchoose lead the way\nadvance 6\nwait-for node kind=SelectLayer\n"
                                          "wait 2\nscreenshot choice.png\ndump choice.txt\nquit\n";
    engine::testing::TemporaryFolder data;
    Ebrin ebrin(dir + "/run.script", data.path(), dir + "/log.txt", {"--size", size});
    ASSERT_EQ(ebrin.exitStatus(), 0) << ebrin.log();
    const std::string dump = readFile(dir + "/choice.txt");

    std::vector<Shown> choice = shownPictures(dump, "ui/choice_text_.webp");
    const std::vector<Shown> options = shownPictures(dump, "common_ui/bg_choice_text.webp");
    ASSERT_EQ(choice.size(), 1u) << dump;
    ASSERT_EQ(options.size(), 3u) << dump;
    choice.insert(choice.end(), options.begin(), options.end());
    std::vector<Shown> above;
    for (const char* picture : {"common_ui/bar_comment_round.webp", "common_ui/bar_comment_straight.webp",
                                "common_ui/button_comment.webp", "common_ui/button_menu.webp"}) {
        const std::vector<Shown> found = shownPictures(dump, picture);
        ASSERT_EQ(found.size(), 1u) << picture;
        above.push_back(found[0]);
    }
    for (std::size_t i = 0; i < choice.size(); ++i) {
        for (const Shown& other : above) {
            EXPECT_FALSE(choice[i].overlaps(other)) << choice[i].picture << " " << i << " under " << other.picture;
        }
        for (std::size_t j = i + 1; j < choice.size(); ++j) {
            EXPECT_FALSE(choice[i].overlaps(choice[j])) << choice[i].picture << " " << i << " on " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ChoiceRun, ::testing::Values(Screen{1136, 640}, Screen{1024, 768}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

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
    const std::string saved = storedString(data.path(), "auto_save");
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
