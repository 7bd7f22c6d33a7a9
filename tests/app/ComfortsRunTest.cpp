// What a desktop reader expects of the sample novel, in scripted runs of the
// ebrin shell: every key and wheel direction (and none of them while an edit
// box has the focus), skipping what was read also after the reader was
// killed, a headless run stopped by SIGTERM, the window in a virtual
// display, and the text window with a speaker on 16:9 and 4:3 screens in
// English and Japanese. Screenshots and dumps stay in
// <build>/screenshots/comforts/ for a reader's eye.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/EbrinProcess.h"
#include "app/RunEbrin.h"
#include "common/StringUtil.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"
#include "platform/ScopedEnv.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::Ebrin;
using testing::readFile;
using testing::shownLine;
using testing::storedString;
using testing::subtree;

const std::string kDir = std::string(EBRIN_SCREENSHOT_DIR) + "/comforts";

// The sample novel's first lines.
const char* const kLine1 = "The ferry's horn rolled across the bay";
const char* const kLine2 = "White houses stacked up the hillside";
const char* const kLine4 = "“Heeey! ?\?\?! Over here!”";
const char* const kLine5 = "A girl with a chestnut ponytail";
const char* const kLine6 = "“Kaede? Is that really you?”";

// A script that starts on the first line (while it still enters), then ends
// with a dump of the scene a second after its last command.
struct KeyCase {
    const char* name;
    const char* script;
    const char* line;        // the line shown at the end (its beginning)
    const char* inDump;      // a fragment the final dump holds, if any
    const char* notInDump;   // and one it does not
    bool tapCompletesLine = false;  // the setting, on before the run
};

const KeyCase kKeyCases[] = {
    {"Space", "wait 2\nkey Space", kLine2, nullptr, nullptr},
    {"Return", "wait 2\nkey Return", kLine2, nullptr, nullptr},
    {"KeypadEnter", "wait 2\nkey KeypadEnter", kLine2, nullptr, nullptr},
    {"PageDown", "wait 2\nkey PageDown", kLine2, nullptr, nullptr},
    {"WheelDown", "wait 2\nwheel down", kLine2, nullptr, nullptr},
    // The line still enters: a click is remembered, a finger's tap is not (as on a phone).
    {"ClickDuringTheEntrance", "click 568 320\nwait 2", kLine2, nullptr, nullptr},
    {"TapDuringTheEntrance", "tap 568 320\nwait 2", kLine1, nullptr, nullptr},
    {"ClickDuringKaedesEntrance", "advance 3\nclick 568 320", kLine5, nullptr, nullptr},
    {"ClickDuringKaedesEntranceWithTheSetting", "advance 3\nclick 568 320\ndump completed.txt", kLine4, nullptr, nullptr,
     true},
    {"TapDuringKaedesEntranceWithTheSetting", "advance 3\ntap 568 320", kLine4, nullptr, nullptr, true},
    {"PageUp", "advance 2\nwait 2\nkey PageUp", kLine2, nullptr, nullptr},
    {"ShiftWheelUp", "advance 2\nwait 2\nwheel Shift+up", kLine2, nullptr, nullptr},
    {"WheelUp", "wait 2\nwheel up", nullptr, "LogScene tag=-1 z=100", nullptr},
    {"WheelUpThenEscape", "wait 2\nwheel up\nwait 0.5\nkey Escape\nwait 0.5\nkey Space", kLine2, nullptr,
     "LogScene"},
    {"EscapeClosesTheSettings", "wait 2\nkey Escape\nwait 1\ntap-node picture=ui/menu_item_menutext_settings.webp\n"
     "wait 1\nkey Escape\nwait 1\nkey Space", kLine2, nullptr, "SettingScene"},
    {"EscapeClosesAGallery", "wait 2\nkey Escape\nwait 1\ntap-node picture=ui/menu_item_menutext_album.webp\n"
     "wait 1\nkey Escape\nwait 1\nkey Space", kLine2, nullptr, "GalleryLayer"},
    {"Escape", "wait 2\nkey Escape\nwait 1", kLine1, "Layer tag=-1 z=10 pos=(0, 0)", nullptr},
    {"EscapeTwice", "wait 2\nkey Escape\nwait 1\nkey Escape\nwait 1\nkey Space", kLine2,
     "Layer tag=-1 z=10 pos=(-448, 0)", nullptr},
    {"H", "wait 2\nkey H", kLine1, "WordLayer tag=1 z=1 pos=(0, 0) scale=(1, 1) visible=0", nullptr},
    {"HThenAClick", "wait 2\nkey H\nclick 568 320", kLine1, "WordLayer tag=1 z=1 pos=(0, 0) scale=(1, 1) visible=1",
     nullptr},
    {"CtrlHeld", "advance 4\nwait 2\nkey PageUp\nkey PageUp\nkey PageUp\nkey PageUp\nwait 1\nhold LeftCtrl\nwait 3\n"
                 "release LeftCtrl",
     kLine6, nullptr, nullptr},
    {"TheMenusSkip", "advance 4\nwait 2\nkey PageUp\nkey PageUp\nkey PageUp\nkey PageUp\nwait 1\nkey Escape\nwait 1\n"
                     "tap-node picture=ui/menu_item_menutext_skip.webp\nwait 3\n"
                     "expect-log skip: stopped at a line not read before",
     kLine6, nullptr, nullptr},
    // Three lines back from the second chapter's third: past the first choice, to the line before it,
    // with its stage, music and love; the other option then takes the other route.
    {"GoingBackAcrossTheFirstChoice",
     "advance 18\nchoose lead the way\nadvance 2\nwait 3\nkey PageUp\nkey PageUp\nwheel Shift+up\nwait 2\n"
     "expect-log restored (1, 18): stage [bg_town:day kaede:\n"
     "expect-log music [asset/sound/bgm/bgm_harbor.m4a] loves [Kaede=1]\n"
     "dump back.txt\nadvance 1\nchoose catch up with Mio\nwait 2\nexpect-log Lua: setLove(\"Mio\", 1) is called",
     "Soon I was standing under the faded blue awning", nullptr, nullptr},
    {"F11WithoutAWindow", "wait 2\nkey F11\nkey Alt+Return", kLine1, nullptr, nullptr},
    // The comment list's field has the focus: H, Space, Page Down, Page Up
    // and the wheel change nothing; Escape takes the focus away, then closes the list.
    {"WithAnEditBoxFocused",
     "wait 2\ntap-node picture=common_ui/bar_comment_straight.webp\nwait-for node kind=AllCommentLayer\n"
     "tap-node kind=EditBox\nkey H\nkey Space\nkey PageDown\nkey PageUp\nkey Escape\nwait 0.5\n"
     "dump focused.txt\nkey Escape\nwait 1",
     kLine1, "WordLayer tag=1 z=1 pos=(0, 0) scale=(1, 1) visible=1", "AllCommentLayer"},
    // The pointer over the first option: its selected picture shows.
    {"Hover", "advance 18\nwait-for node kind=SelectLayer\nwait 2\nhover 568 368", nullptr,
     "Sprite tag=1 z=0 pos=(0, 0) scale=(1, 1) visible=1 opacity=255 box=(188, 322.5, 760, 92)", nullptr},
};

// Named in the test's output by its script and by its screen.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyRun : public ::testing::TestWithParam<KeyCase>, protected testing::RunEbrin {};

TEST_P(KeyRun, DoesWhatTheReaderExpects) {
    const KeyCase& c = GetParam();
    const std::string dir = kDir + "/keys/" + c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.tapCompletesLine) {
        ASSERT_TRUE(testing::editSettings(
            dataDir(), [](engine::SettingsStore& store) { store.setBoolForKey("kTapCompletesLineKey", true); }));
    }
    const std::string script = dir + "/run.script";
    std::ofstream(script) << c.script << "\nwait 1\ndump end.txt\nscreenshot end.png\nquit\n";
    ASSERT_EQ(playFile(script, {"--scene", "novel"}), 0) << c.script;
    const std::string dump = readFile(dir + "/end.txt");
    if (c.line) {
        EXPECT_TRUE(startsWith(shownLine(dump), c.line)) << shownLine(dump);
    }
    if (c.inDump) {
        EXPECT_NE(dump.find(c.inDump), std::string::npos) << dump;
    }
    if (c.notInDump) {
        EXPECT_EQ(dump.find(c.notInDump), std::string::npos) << dump;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRun, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Kaede's first line, "Heeey! ●●! Over here!", on a 16:9 and a 4:3 screen in
// English and Japanese: the whole frame on the screen, her name on its tab.
struct Screen {
    const char* lang;
    int width, height;
};

class SpeakerRun : public ::testing::TestWithParam<Screen>, protected testing::RunEbrin {};

TEST_P(SpeakerRun, ShowsTheWholeFrameWithTheNameOnItsTab) {
    const Screen& screen = GetParam();
    const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
    const std::string dir = kDir + "/speaker/" + screen.lang + "-" + size;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/run.script") << "advance 3\nwait 2\nscreenshot speaker.png\ndump speaker.txt\nquit\n";
    ASSERT_EQ(playFile(dir + "/run.script", {"--scene", "novel", "--lang", screen.lang, "--size", size}), 0);

    // The frame's box, in frame points (y up), as the dump gives it.
    const std::string dump = readFile(dir + "/speaker.txt");
    std::smatch box;
    ASSERT_TRUE(std::regex_search(dump, box,
                                  std::regex("box=\\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\) "
                                             "picture=\"[^\"]*common_ui/frame\\.webp\"")))
        << dump;
    const double x = std::stod(box[1]), y = std::stod(box[2]), w = std::stod(box[3]), h = std::stod(box[4]);
    EXPECT_GE(x, 0);
    EXPECT_LE(x + w, screen.width + 0.01);
    // The tab: pixels 16 to 384 across and 14 to 70 down of the 960 x 280 picture, inside its outline.
    const double k = w / 960;
    const double tabLeft = x + 19 * k, tabRight = x + 381 * k;
    const double tabTop = screen.height - (y + h) + 17 * k, tabBottom = screen.height - (y + h) + 67 * k;

    // Where the name's colour (#eb9d81) shows, near the tab, in the screenshot (y down).
    SDL_Surface* shot = IMG_Load((dir + "/speaker.png").c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(shot);
    ASSERT_NE(pixels, nullptr);
    int left = screen.width, right = -1, top = screen.height, bottom = -1;
    for (int py = std::max(0, int(tabTop) - 30); py < std::min(screen.height, int(tabBottom) + 30); ++py) {
        const auto* row = static_cast<const Uint8*>(pixels->pixels) + py * pixels->pitch;
        for (int px = std::max(0, int(tabLeft) - 30); px < std::min(screen.width, int(tabRight) + 30); ++px) {
            const Uint8* p = row + 4 * px;
            if (std::abs(p[0] - 0xeb) + std::abs(p[1] - 0x9d) + std::abs(p[2] - 0x81) > 24) continue;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    }
    SDL_FreeSurface(pixels);
    ASSERT_GE(right, 0) << "the name is not drawn near its tab";
    EXPECT_GT(right - left, 8);
    EXPECT_GE(left, tabLeft);
    EXPECT_LE(right, tabRight);
    EXPECT_GE(top, tabTop);
    EXPECT_LE(bottom, tabBottom);
}

void PrintTo(const Screen& s, std::ostream* out) { *out << s.lang << " " << s.width << "x" << s.height; }

INSTANTIATE_TEST_SUITE_P(Screens, SpeakerRun,
                         ::testing::Values(Screen{"en", 1136, 640}, Screen{"en", 1024, 768}, Screen{"ja", 1136, 640},
                                           Screen{"ja", 1024, 768}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             return std::string(info.param.lang) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST(ComfortsRun, WhatWasReadSurvivesAKillAndSkippingStopsAtTheFirstUnreadLine) {
    const std::string dir = testing::prepareRun("comforts/skip", std::string(EBRIN_SOURCE_DIR) + "/tests/app/comforts",
                                                {"read_then_killed.script", "skip_after_restart.script"});
    engine::testing::TemporaryFolder data;
    {
        Ebrin first(dir + "/read_then_killed.script", data.path(), dir + "/first_log.txt");
        ASSERT_TRUE(first.waitForLog("script: dump " + dir + "/before_kill.txt")) << first.log();
        ASSERT_TRUE(first.running());
        first.killHard();
    }
    // Lines 1 to 5 were shown, then the reader went back to the first: the resume snapshot followed.
    EXPECT_EQ(storedString(data.path(), "read_lines"), "<read s=\"1\" from=\"1\" to=\"5\"/>\n");
    EXPECT_NE(storedString(data.path(), "auto_save").find("<NovelScene scenarioID=\"1\" wordID=\"1\"/>"),
              std::string::npos);

    Ebrin second(dir + "/skip_after_restart.script", data.path(), dir + "/second_log.txt");
    ASSERT_EQ(second.exitStatus(), 0) << second.log();
    EXPECT_TRUE(startsWith(shownLine(readFile(dir + "/resumed.txt")), kLine1));
    EXPECT_TRUE(startsWith(shownLine(readFile(dir + "/skipped.txt")), kLine6));
    EXPECT_TRUE(startsWith(shownLine(readFile(dir + "/held_on.txt")), kLine6));
}

TEST(ComfortsRun, AHeadlessRunEndsCleanlyOnSigtermWithItsSnapshotWhole) {
    const std::string dir = kDir + "/sigterm";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::testing::TemporaryFolder data;
    for (int signal : {SIGTERM, SIGINT}) {
        Ebrin ebrin("", data.path(), dir + "/log.txt", {"--log-level", "debug"});
        ASSERT_TRUE(ebrin.waitForLog("WordID 2 comment fetching")) << ebrin.log();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ebrin.signal(signal);
        ASSERT_EQ(ebrin.exitStatusWithin(std::chrono::seconds(60)), 0) << ebrin.log();
        EXPECT_NE(ebrin.log().find("stopping: asked to by a signal"), std::string::npos);
    }
    // The saved place loads.
    std::ofstream(dir + "/resume.script") << "wait 1\nexpect-log restored (1, 1)\nquit\n";
    Ebrin resumed(dir + "/resume.script", data.path(), dir + "/resume_log.txt");
    EXPECT_EQ(resumed.exitStatus(), 0) << resumed.log();
}

TEST(ComfortsRun, InfoLevelShowsNoAnswerBodiesNoBlankLinesAndOneLineForTheSoundLibrary) {
    const std::string dir = kDir + "/terminal";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::testing::TemporaryFolder data;
    std::ofstream(dir + "/read.script") << "advance 3\nwait 2\nquit\n";
    // SDL's ALSA driver, as a reader's machine without a sound card would try it.
    const ebrin::testing::ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    const ebrin::testing::ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0");
    Ebrin ebrin(dir + "/read.script", data.path(), dir + "/log.txt");
    ASSERT_EQ(ebrin.exitStatus(), 0) << ebrin.log();
    const std::string log = ebrin.log();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < log.size();) {
        const std::size_t end = log.find('\n', at);
        lines.push_back(log.substr(at, end - at));
        at = end == std::string::npos ? log.size() : end + 1;
    }
    int audio = 0;
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, std::regex("\\[[IWE]\\] .+"))) << line;
        EXPECT_EQ(line.find("\"data\""), std::string::npos) << "an answer's body: " << line;
        EXPECT_EQ(line.find("comment fetching"), std::string::npos) << line;
        EXPECT_EQ(line.find("unsupported URL"), std::string::npos) << "the start-up report's refusal: " << line;
        if (line.find("ALSA lib") != std::string::npos) {
            EXPECT_NE(line.find("the sound library printed"), std::string::npos) << line;
        }
        audio += line.rfind("[W] audio:", 0) == 0 || line.rfind("[I] audio:", 0) == 0;
    }
    EXPECT_EQ(audio, 1) << log;
    EXPECT_NE(log.find("API server:"), std::string::npos);
}

// The window of a desktop reader, in a virtual display: the novel's title,
// full screen on and off, and its size and place kept for the next run.
TEST(ComfortsRun, TheWindowIsNamedAfterTheNovelAndKeepsItsSizeAndPlace) {
    if (std::system("command -v Xvfb > /dev/null") != 0) GTEST_SKIP() << "no Xvfb";
    const std::string dir = kDir + "/window";
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::testing::TemporaryFolder data;
    // The X libraries keep allocations until exit.
    const ebrin::testing::ScopedEnv leaks("ASAN_OPTIONS", "detect_leaks=0");
    const testing::Launch window{false, {"sh", EBRIN_SOURCE_DIR "/tests/with_display.sh"}};
    std::ofstream(dir + "/first.script") << "wait 1\nkey F11\nwait 0.5\nscreenshot full.png\nkey Alt+Return\n"
                                            "wait 0.5\nwindow 40 50 900 506\nwait 0.5\nquit\n";
    Ebrin first(dir + "/first.script", data.path(), dir + "/first_log.txt", {"--log-level", "debug"}, window);
    ASSERT_EQ(first.exitStatus(), 0) << first.log();
    EXPECT_NE(first.log().find("window: \"Twelve Lanterns of Shiomi\""), std::string::npos) << first.log();
    EXPECT_NE(first.log().find("window: full screen on"), std::string::npos);
    EXPECT_NE(first.log().find("window: full screen off"), std::string::npos);
    EXPECT_EQ(storedString(data.path(), "kWindowKey"), "40 50 900 506");

    std::ofstream(dir + "/second.script") << "wait 0.5\nquit\n";
    Ebrin second(dir + "/second.script", data.path(), dir + "/second_log.txt", {"--log-level", "debug", "--lang", "ja"},
                 window);
    ASSERT_EQ(second.exitStatus(), 0) << second.log();
    EXPECT_NE(second.log().find("window: 900x506 at (40, 50) as last time"), std::string::npos) << second.log();
    EXPECT_NE(second.log().find("window: \"潮見の十二灯\" 900x506"), std::string::npos);
}

}  // namespace
}  // namespace ebrin::app
