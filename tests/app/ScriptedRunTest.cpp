// Scripted runs of the ebrin shell, in process: the developer menu tapped,
// dumped and photographed, the test novel read by nodes and choices rather
// than coordinates, and the ways a script fails.
#include "app/SceneRegistry.h"
#include "app/Script.h"
#include "app/coverage/RouteFile.h"
#include "app/RunEbrin.h"
#include "app/Shell.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/testing/EngineTest.h"
#include "support/LoopbackServer.h"

#include <SDL_image.h>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <thread>

namespace ebrin::app {
namespace {

using testing::readFile;

// Runs the shell's main() inside the test process and judges it by three things: the exit status,
// what it printed, and the files it left behind. play() writes the script to run.script in the
// fixture's folder, so the dumps and screenshots named in a script land beside it and are read
// back through folder.file() once the run has returned. Each test has a fixture of its own, but
// runs within one test share a data folder, and saved progress carries over unless the test
// removes it. The Script and Shell tests skip the run and call the two parsers directly.
class ScriptedRunTest : public ::testing::Test, protected testing::RunEbrin {};

TEST_F(ScriptedRunTest, TheDeveloperMenuOpensTheWebViewTestWhichOpensOnlyWebPages) {
    // The last two lines belong together: quit ends the run with status 0, so the expect-log after
    // it is not carried out. If quit let the script go on, that line would match nothing and turn
    // the status into 1. Each expect-log after a tap also proves that the tap reached its label,
    // before the next command relies on it.
    ASSERT_EQ(play("wait 0.2\n"
                   "dump tree.txt\n"
                   "screenshot menu.png\n"
                   "tap-node text=Web view test\n"
                   "expect-log dev menu: opening webview\n"
                   "wait-for node kind=WebViewTestScene\n"
                   "tap-node text=Credits page\n"
                   "expect-log web view test: the credits page opened\n"
                   "tap-node text=A local file\n"
                   "expect-log web view test: a local file refused\n"
                   "dump webview.txt\n"
                   "screenshot webview.png\n"
                   "tap-node text=Back\n"
                   "wait-for node kind=DevMenuScene\n"
                   "quit\n"
                   "expect-log never reached\n",
                   {"--dev-menu"}),
              0);
    const std::string tree = readFile(folder.file("tree.txt"));
    EXPECT_NE(tree.find("DevMenuScene"), std::string::npos);
    EXPECT_NE(tree.find("MenuItemSprite"), std::string::npos);
    EXPECT_NE(readFile(folder.file("webview.txt")).find("text=\"The web view refused a local file.\""),
              std::string::npos);

    for (const char* name : {"menu.png", "webview.png"}) {
        // Decoding the picture shows more than that a file exists: an empty or cut-off PNG gives a
        // null surface here. No --size was passed, so 1136x640 is the size a run has by default.
        SDL_Surface* png = IMG_Load(folder.file(name).c_str());
        ASSERT_NE(png, nullptr) << name;
        EXPECT_EQ(png->w, 1136);
        EXPECT_EQ(png->h, 640);
        SDL_FreeSurface(png);
    }
}

TEST_F(ScriptedRunTest, APlainStartOpensTheTitleAndTheDeveloperMenuOpensItToo) {
    // Neither --scene nor --dev-menu is given, so this pins down which scene a bare start opens.
    // The script has no quit: running out of commands also ends the run with status 0.
    ASSERT_EQ(play("wait-for node kind=SplashScene\n"
                   "dump plain.txt\n"),
              0);
    EXPECT_NE(readFile(folder.file("plain.txt")).find("SplashScene tag=-1 z=0"), std::string::npos);
    // This run overwrites run.script but keeps the data folder of the run above.
    ASSERT_EQ(play("tap-node text=Title screen\n"
                   "expect-log dev menu: opening title\n"
                   "wait-for node kind=SplashScene\n",
                   {"--dev-menu"}),
              0);
}

// The reading scene's test novel: six lines, a choice, short scenarios after it.
const std::vector<std::string> kTestNovel = {"--scene", "novel", "--package",
                                             std::string(EBRIN_SOURCE_DIR) + "/tests/fixtures/scene",
                                             // Nobody answers: the comments stay empty.
                                             "--api-url", "http://127.0.0.1:1"};

TEST_F(ScriptedRunTest, ReadsByLinesNodesAndChoicesInsteadOfCoordinates) {
    ASSERT_EQ(play("advance 4\n"
                   // Line 5 opens the share buttons.
                   "tap-node picture=button_share_tw.webp\n"
                   "expect-log web view: https://twitter.com/intent/tweet\n"
                   "advance 2\n"
                   // The option blinks before it acts: its script runs some frames later.
                   "tap-node text=To scenario three\n"
                   "wait-for log Lua: jump(3) is called\n"
                   "wait-for node text=Scenario three.\n"
                   "advance 3\n"
                   "wait-for node kind=EndingLayer\n"
                   "dump ending.txt\n",
                   kTestNovel),
              0);
    EXPECT_NE(readFile(folder.file("ending.txt")).find("EndingLayer"), std::string::npos);
}

TEST_F(ScriptedRunTest, ChooseWaitsForTheChoiceAndForItToClose) {
    ASSERT_EQ(play("timeout 30\n"
                   "advance 6\n"
                   "choose scenario two\n"
                   "wait 2\n"
                   "dump two.txt\n",
                   kTestNovel),
              0);
    // The dump is taken after choose has returned, so it must show the line the option leads to
    // and no node of the choice.
    const std::string two = readFile(folder.file("two.txt"));
    EXPECT_NE(two.find("text=\"Scenario two.\""), std::string::npos) << two;
    EXPECT_EQ(two.find("SelectLayer"), std::string::npos) << "choose waits until the choice has closed";
}

TEST_F(ScriptedRunTest, ACoverageFileHoldsTheLinesChoicesAndOptionsTheRunReached) {
    std::vector<std::string> args = kTestNovel;
    // Appended to a copy, because kTestNovel is shared by the other tests and must keep its order.
    args.insert(args.end(), {"--coverage", folder.file("route.json")});
    ASSERT_EQ(play("advance 6\nchoose scenario three\n", args), 0);
    coverage::Route route;
    std::string error;
    ASSERT_TRUE(coverage::readRoute(folder.file("route.json"), &route, &error)) << error;
    // Pairs of scenario and item. The starting line and six advances give items 1 to 7 of scenario
    // 1, where 7 is the choice itself; the option then jumps to the first line of scenario 3. The
    // whole set is compared, so an item recorded without having been reached fails the test as
    // well.
    const std::set<std::pair<int, int>> items = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {3, 1}};
    EXPECT_EQ(route.items, items);
    // Scenario 1, item 7, option 2: options count from 1, and "To scenario three" is the second
    // one offered.
    EXPECT_EQ(route.options, (std::set<std::tuple<int, int, int>>{{1, 7, 2}}));
    EXPECT_EQ(route.package, std::string(EBRIN_SOURCE_DIR) + "/tests/fixtures/scene");
}

TEST_F(ScriptedRunTest, AWaitingCommandThatRunsOutOfTimeSaysWhatItWaitedFor) {
    struct Case {
        const char* script;
        // Compared as a substring, so a reason may stop early, as the list of options does after
        // "Stay, ".
        const char* reason;
    };
    // Covers each waiting command with its own way of running out. Cases without a timeout line
    // show the default of 10 s, and the quoted line numbers count the timeout line too. The "Text
    // Speed" case separates two commands: expect-log searches what has been logged already and
    // passes, while wait-for log accepts only lines logged after it started and so fails on the
    // same text. In the case "(3 of 3)", two advances succeed and the third meets the ending.
    for (const Case& c : {
             Case{"tap-node kind=NoSuchKind", "script line 1 (tap-node): no visible node matches kind=NoSuchKind"},
             Case{"timeout 0.5\nwait-for node text=Never",
                  "script line 2 (wait-for node): no visible node matched text=Never within 0.5 s"},
             // Logged while the scene was built, before the command started.
             Case{"expect-log Text Speed\ntimeout 0.2\nwait-for log Text Speed",
                  "script line 3 (wait-for log): no line containing \"Text Speed\" was logged within 0.2 s"},
             Case{"advance 6\nadvance",
                  "script line 2 (advance): could not advance within 10 s: a choice is open (choose TEXT picks an "
                  "option)"},
             Case{"advance 6\nchoose Elsewhere",
                  "script line 2 (choose): no option contains \"Elsewhere\" (the options: To scenario two | To "
                  "scenario three | Stay, "},
             Case{"advance 6\nchoose Nothing",
                  "script line 2 (choose): the choice stayed open for 10 s after \"Nothing\" was picked"},
             Case{"advance 6\nchoose scenario two\nadvance 3",
                  "script line 3 (advance): could not advance (3 of 3) within 10 s: the reading scene shows its "
                  "ending"},
             Case{"advance\nchoose anything",
                  "script line 2 (choose): no choice opened within 10 s"},
         }) {
        // Each from the first line, not from where the last one stopped.
        std::filesystem::remove_all(dataDir());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(play(c.script, kTestNovel), 1) << c.script;
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The "ebrin: " prefix is part of the match, so the reason must come from the shell's own
        // final message and not from a log line that happens to hold the same words.
        EXPECT_NE(err.find(std::string("ebrin: ") + c.reason), std::string::npos) << err;
    }
}

// An API server that takes its time over the title's start answer: a second
// of real time, which headless frames on a busy machine may or may not
// outlast. The roulette is decided 3.5 s of virtual time after the start.
TEST_F(ScriptedRunTest, WaitingForTheAnswersKeepsASlowServerFromChangingWhatTheTitleDecides) {
    // The handler sleeps on a server thread, so the reader keeps drawing frames while the answer
    // is pending.
    httplib::Server api;
    api.Post("/api/start.php", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        res.set_content(R"({"result":true,"data":{"update":false,"personal":{"first":false,"name":""},)"
                        R"("unixtime":1798200904,"presents":[{"id":2,"point":10}]}})",
                        "application/json");
    });
    // Binding comes before the thread starts, because the command line needs the port number. The
    // check also has to stand here: a fatal assertion leaves the test at once, and leaving with a
    // joinable std::thread would terminate the whole process.
    const int port = api.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { api.listen_after_bind(); });

    // expect-log does not wait, so it passes only if the answer has been handled by the time
    // wait-for answers returns. The 3.6 s that follow are virtual time, just past the 3.5 s at
    // which the roulette is decided; a shorter wait would dump the title too early.
    const int status = play("wait-for answers\n"
                            "expect-log change point to 910\n"
                            "dump answered.txt\n"
                            "wait 3.6\n"
                            "dump decided.txt\n",
                            {"--api-url", "http://127.0.0.1:" + std::to_string(port)});
    // Stopped before the status is asserted, so that a failed run cannot leave the test while the
    // server thread is still running.
    ebrin::testing::stopLoopbackServer(api, serving);
    ASSERT_EQ(status, 0);
    // Answered one frame in: the title has not even begun to show.
    EXPECT_EQ(readFile(folder.file("answered.txt")).find("tag=10000"), std::string::npos);
    // The layer is there only if the answer came in before the title decided.
    EXPECT_NE(readFile(folder.file("decided.txt")).find("RouletteLayer"), std::string::npos);
}

// Frames run far faster than 60 a second: a server that takes longer to
// answer than the frames of a timeout take to run must not make a wait run out.
TEST_F(ScriptedRunTest, AWaitDoesNotRunOutWhileAnAnswerIsOnItsWay) {
    httplib::Server slow;
    // One handler serves both methods and, through the pattern ".*", every path, so whichever
    // request the reading scene sends first gets the late answer.
    const auto answerLate = [](const httplib::Request&, httplib::Response& response) {
        // Far longer than the wait's frames take, however busy the machine.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // The note is the text the script waits for: it can reach the log only by way of this
        // response.
        response.set_content(R"({"result": true, "data": [], "note": "a slow answer"})", "application/json");
    };
    slow.Get(".*", answerLate);
    slow.Post(".*", answerLate);
    const int port = slow.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { slow.listen_after_bind(); });
    std::vector<std::string> args = kTestNovel;
    // Replaces the address that nobody answers. This relies on the value of --api-url being the
    // last element of kTestNovel; an option added after it there would be overwritten instead.
    args.back() = "http://127.0.0.1:" + std::to_string(port);
    ::testing::internal::CaptureStderr();
    // The two clocks differ: the timeout is 0.5 s of frame time and the answer takes 2 s of real
    // time. The run succeeds only if the wait's time stands still while a request is open.
    const int status = play("timeout 0.5\nwait-for log a slow answer\n", args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ebrin::testing::stopLoopbackServer(slow, serving);
    EXPECT_EQ(status, 0) << err;
}

TEST_F(ScriptedRunTest, FramesKeepTheRequestedSize) {
    ASSERT_EQ(play("dump tree.txt\n", {"--dev-menu", "--size", "1024x768"}), 0);
    // The scene's box equals the whole 1024x768 frame, starting at (0, 0), so the size asked for
    // reaches the layout unchanged.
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
    // Shared by three cases: a missing selector, an unknown kind of wait, and words after
    // "answers", which takes none.
    const char* const kWaitForTakes = "script line 1: wait-for takes \"node SELECTOR\", \"log TEXT\" or \"answers\"";
    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c : {Case{"jump 1 2", "script line 1: unknown command \"jump\""},
                          Case{"wait\n", "script line 1: wait takes 1 number"},
                          Case{"# note\n\ntap 10", "script line 3: tap takes 2 numbers"},
                          Case{"tap 10 x", "script line 1: tap takes 2 numbers"},
                          Case{"wait -1", "script line 1: a time cannot be negative"},
                          Case{"screenshot", "script line 1: screenshot needs an argument"},
                          Case{"tap-node Label", "script line 1: a selector is kind=NAME, tag=N, text=TEXT or "
                                                 "picture=PATH (got \"Label\")"},
                          Case{"tap-node size=3", "script line 1: unknown selector \"size=\" (kind=, tag=, text= "
                                                  "or picture=)"},
                          Case{"tap-node tag=two", "script line 1: tag= takes an integer (got \"two\")"},
                          Case{"tap-node text=", "script line 1: the selector text= names nothing"},
                          Case{"wait-for node", kWaitForTakes},
                          Case{"wait-for screen x", kWaitForTakes},
                          Case{"wait-for answers now", kWaitForTakes},
                          Case{"timeout 0", "script line 1: a timeout must be positive"},
                          Case{"advance 0", "script line 1: advance takes a whole number of lines, at least 1"},
                          Case{"advance 1.5", "script line 1: advance takes a whole number of lines, at least 1"},
                          Case{"advance 1 2", "script line 1: advance takes at most 1 number"},
                          Case{"choose", "script line 1: choose needs an argument"}}) {
        Script script;
        std::string error;
        EXPECT_FALSE(script.parse(c.text, ".", &error)) << c.text;
        // Compared in full, unlike the run-time reasons above, so a change of wording in the
        // parser has to be repeated here.
        EXPECT_EQ(error, c.reason);
    }
    Script ok;
    std::string error;
    // The accepted counterpart, one command a line. It includes text outside ASCII, a doubled
    // space after "wait-for log", and advance without its optional number.
    EXPECT_TRUE(ok.parse("drag 1 2 3 4 0.5\ntype こんにちは 世界\nkey Return\n"
                         "wait-for log  Lua: jump(2)\ntap-node text=“Sure, lead the way!”\nadvance\n"
                         "wait-for answers\n",
                         ".", &error))
        << error;
    // Fatal, because the checks below index up to 6 and would read past the end of a shorter list.
    ASSERT_EQ(ok.commands().size(), 7u);
    EXPECT_EQ(ok.commands()[6].name, "wait-for answers");
    EXPECT_EQ(ok.commands()[1].text, "こんにちは 世界");
    // The two words of a wait-for form a single command name, and the text starts after them with
    // its leading spaces dropped: "log  Lua: jump(2)" gives "Lua: jump(2)".
    EXPECT_EQ(ok.commands()[3].name, "wait-for log");
    EXPECT_EQ(ok.commands()[3].text, "Lua: jump(2)");
    EXPECT_EQ(ok.commands()[4].selector.describe(), "text=“Sure, lead the way!”");
}

TEST(Shell, BadOptionsStopWithAMessage) {
    Options options;
    const char* size[] = {"ebrin", "--size", "huge"};
    ::testing::internal::CaptureStderr();
    // parseOptions returns -1 when the program should go on, and otherwise the status to exit
    // with: 2 for a usage error, 0 after printing help.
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

// A command line that the reader, lint or coverage refuses is a usage error
// (status 2, as a malformed --size), named after the command it was given to.
TEST(Shell, AWrongCommandLineIsAUsageErrorOfItsCommand) {
    // The path only has to pass the check that the file exists, so that the refusal comes from the
    // bad option beside it. Its contents do not matter, as parsing stops before a route is read.
    const std::string route = std::string(EBRIN_SOURCE_DIR) + "/README.md";  // a file that exists
    struct Case {
        std::vector<std::string> args;
        std::string command;
        std::string reason;
    };
    for (const Case& c : {Case{{"--bogus"}, "ebrin", "The following argument was not expected: --bogus"},
                          Case{{"--lang", "fr"}, "ebrin", "--lang: fr not in {en,ja,ko,zh-CN,zh-TW}"},
                          Case{{"lint", "--bogus"}, "ebrin lint", "The following argument was not expected: --bogus"},
                          Case{{"lint", "extra"}, "ebrin lint", "The following argument was not expected: extra"},
                          Case{{"lint", "--lang"}, "ebrin lint", "--lang: 1 required"},
                          Case{{"lint", "--lang", "fr"}, "ebrin lint", "--lang: fr not in"},
                          Case{{"lint", "--format", "xml"}, "ebrin lint", "--format: xml not in {text,json}"},
                          Case{{"lint", "--lang", "ja", "--all-langs"}, "ebrin lint", "--lang excludes --all-langs"},
                          Case{{"lint", "--package", "/no/such/novel"}, "ebrin lint", "Directory does not exist"},
                          Case{{"coverage"}, "ebrin coverage", "files is required"},
                          Case{{"coverage", "--bogus", route}, "ebrin coverage", "not expected: --bogus"},
                          Case{{"coverage", "/no/such/route.json"}, "ebrin coverage", "File does not exist"},
                          Case{{"coverage", route, "--package"}, "ebrin coverage", "--package: 1 required"}}) {
        std::vector<const char*> argv = {"ebrin"};
        // The pointers refer to the strings inside the case, which outlives the call, so nothing
        // is copied.
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        Options options;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), options), 2) << c.args.back();
        const std::string message = ::testing::internal::GetCapturedStderr();
        // rfind with position 0 tests for a prefix. The ": " matters: without it, "ebrin" would
        // also accept a message that starts with "ebrin lint".
        EXPECT_EQ(message.rfind(c.command + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        EXPECT_NE(message.find("\nRun " + c.command + " --help for its options.\n"), std::string::npos) << message;
    }
    // Asking for help is no error.
    for (const char* command : {"lint", "coverage"}) {
        // Help goes to stdout, which is why this loop captures that stream, while the refusals
        // above are read from stderr.
        const char* help[] = {"ebrin", command, "--help"};
        Options options;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(parseOptions(3, help, options), 0) << command;
        EXPECT_NE(::testing::internal::GetCapturedStdout().find(std::string("ebrin ") + command), std::string::npos);
    }
}

TEST_F(ScriptedRunTest, AnExceptionFromAScenePrintsOneLineAndFails) {
    // The registry is a singleton, so "broken" stays registered for later tests in this process.
    // The lambda names its return type because a body that only throws would otherwise be deduced
    // as returning void, which does not fit a scene factory.
    SceneRegistry::getInstance().add("broken", "Broken", []() -> engine::Scene* {
        throw std::runtime_error("missing picture \"common_ui/frame.webp\"");
    });
    ::testing::internal::CaptureStderr();
    // Only errors on the terminal: the log's own lines stay out of the way.
    EXPECT_EQ(play("quit\n", {"--scene", "broken", "--log-level", "error"}), 1);
    // An exact match: the exception's own message after "ebrin: ", one line break, and nothing
    // else on stderr.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ebrin: missing picture \"common_ui/frame.webp\"\n");
}

}  // namespace
}  // namespace ebrin::app
