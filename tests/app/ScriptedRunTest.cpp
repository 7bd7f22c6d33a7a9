// Scripted runs of the ebrin shell, in process: the developer menu tapped,
// dumped and photographed, and the ways a script fails.
#include "app/SceneRegistry.h"
#include "app/Script.h"
#include "app/RunEbrin.h"
#include "app/Shell.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/testing/EngineTest.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace ebrin::app {
namespace {

using testing::readFile;

class ScriptedRunTest : public ::testing::Test, protected testing::RunEbrin {};

TEST_F(ScriptedRunTest, TappingAnUnbuiltSceneSaysSoAndTheDumpShowsIt) {
    // The first entry's button is centred at x 568; its row is the highest of the four.
    ASSERT_EQ(play("wait 0.2\n"
                   "tap 568 409\n"
                   "expect-log dev menu: title is not built yet\n"
                   "dump tree.txt\n"
                   "screenshot menu.png\n"
                   "quit\n"
                   "expect-log never reached\n",
                   {"--dev-menu"}),
              0);
    const std::string tree = readFile(folder.file("tree.txt"));
    EXPECT_NE(tree.find("DevMenuScene"), std::string::npos);
    EXPECT_NE(tree.find("text=\"Title screen is not built yet.\""), std::string::npos);
    EXPECT_NE(tree.find("MenuItemSprite"), std::string::npos);

    SDL_Surface* png = IMG_Load(folder.file("menu.png").c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 1136);
    EXPECT_EQ(png->h, 640);
    SDL_FreeSurface(png);
}

TEST_F(ScriptedRunTest, FramesKeepTheRequestedSize) {
    ASSERT_EQ(play("dump tree.txt\n", {"--dev-menu", "--size", "1024x768"}), 0);
    EXPECT_NE(readFile(folder.file("tree.txt")).find("DevMenuScene tag=-1 z=0 pos=(0, 0) scale=(1, 1) visible=1 opacity=255 box=(0, 0, 1024, 768)"),
              std::string::npos);
}

TEST_F(ScriptedRunTest, AFailedExpectationEndsTheRunWithItsReason) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(play("wait 0.1\nexpect-log no such line\nquit\n"), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script line 2 (expect-log): no log line contains \"no such line\""), std::string::npos) << err;
}

TEST(Script, RejectsMalformedLinesBeforeRunning) {
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c : {Case{"jump 1 2", "script line 1: unknown command \"jump\""},
                          Case{"wait\n", "script line 1: wait takes 1 number"},
                          Case{"# note\n\ntap 10", "script line 3: tap takes 2 numbers"},
                          Case{"tap 10 x", "script line 1: tap takes 2 numbers"},
                          Case{"wait -1", "script line 1: a time cannot be negative"},
                          Case{"screenshot", "script line 1: screenshot needs an argument"}}) {
        Script script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, ".", &error)) << c.text;
        EXPECT_EQ(error, c.reason);
    }
    Script ok;
    std::string error;
    EXPECT_TRUE(ok.parse("drag 1 2 3 4 0.5\ntype こんにちは 世界\nkey Return\n", ".", &error)) << error;
    ASSERT_EQ(ok.commands().size(), 3u);
    EXPECT_EQ(ok.commands()[1].text, "こんにちは 世界");
}

TEST(Shell, BadOptionsStopWithAMessage) {
    Options options;
    const char* size[] = {"ebrin", "--size", "huge"};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(parseOptions(3, size, options), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("--size must be WIDTHxHEIGHT"), std::string::npos);
    const char* lang[] = {"ebrin", "--lang", "fr"};
    ::testing::internal::CaptureStderr();
    EXPECT_NE(parseOptions(3, lang, options), -1);
    ::testing::internal::GetCapturedStderr();
    const char* fine[] = {"ebrin", "--size", "960x640", "--lang", "zh-TW"};
    EXPECT_EQ(parseOptions(5, fine, options), -1);
    EXPECT_EQ(options.width, 960);
    EXPECT_EQ(options.lang, "zh-TW");
}

TEST_F(ScriptedRunTest, AnExceptionFromAScenePrintsOneLineAndFails) {
    SceneRegistry::getInstance().add("broken", "Broken", []() -> engine::Scene* {
        throw std::runtime_error("missing picture \"common_ui/frame.webp\"");
    });
    ::testing::internal::CaptureStderr();
    // Only errors on the terminal: the log's own lines stay out of the way.
    EXPECT_EQ(play("quit\n", {"--scene", "broken", "--log-level", "error"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ebrin: missing picture \"common_ui/frame.webp\"\n");
}

}  // namespace
}  // namespace ebrin::app
