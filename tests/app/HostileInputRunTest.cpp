// The reader against what a hostile package, server or disk hands it: each
// case is the smallest input that once crashed, hung, exhausted or locked
// out the reader. Every one ends in a logged failure, the reading goes on
// (or ends at the ending screen), and a second start on the same data
// folder works.
//
// The novel is the scene fixture's package with a three-line scenario: the
// hostile item stands before or inside the second line, so the first run
// ends on it and the restart resumes on it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/EbrinProcess.h"
#include "app/RunEbrin.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"
#include "support/Gzip.h"
#include "support/PictureHeaders.h"
#include "support/LoopbackServer.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::Ebrin;
using testing::readFile;
using testing::storedString;
namespace pictures = ebrin::testing::pictures;

// The text window's line as the scene dump prints it.
std::string shown(const std::string& text) { return "text=\"" + text + "\""; }

// `beforeSecond` is the hostile item before the second line, `inSecond` the
// directions inside it. Ids count on after a "select" among the items before.
std::string novel(const std::string& beforeSecond, const std::string& inSecond = "") {
    const int second = beforeSecond.find("<select") == std::string::npos ? 2 : 3;
    return "<scenarios><scenario id=\"1\"><contents>\n"
           "<word id=\"1\">First line.</word>\n" +
           beforeSecond + "\n<word id=\"" + std::to_string(second) + "\">" + inSecond +
           "Second line.</word>\n"
           "<word id=\"" + std::to_string(second + 1) + "\">Reading goes on.</word>\n"
           "</contents></scenario></scenarios>\n";
}

// Pictures whose few bytes declare gigabytes of pixels.
std::string hugePng() { return pictures::png(20000, 20000) + std::string(48 * 1024, '\0'); }
std::string hugeBmp() { return pictures::bmp(30000, 30000); }
std::string hugeWebp() { return pictures::vp8x(16383, 16383); }

void overwrite(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Damages the settings store as a disk might, after noting the secret the
// first run made; the restart checks that it is still there.
std::function<void(const std::string&)> damageStore(std::function<void(const std::string& file)> damage) {
    return [damage](const std::string& dataDir) {
        const std::string secret = storedString(dataDir, "kSecretKey");
        ASSERT_FALSE(secret.empty());
        std::ofstream(dataDir + "/secret.expected") << secret;
        damage(dataDir + "/settings.db");
    };
}
void theSecretSurvived(const std::string& dataDir) {
    EXPECT_EQ(storedString(dataDir, "kSecretKey"), readFile(dataDir + "/secret.expected"));
}

struct Files {
    std::vector<std::pair<std::string, std::string>> entries;  // path in the package → content
};

struct HostileCase {
    const char* name;
    // Files of the package replaced or added.
    Files package;
    // What the first run logs once it has met the hostile input (empty: the
    // restart meets it).
    std::string logged;
    // Run on the data folder before the first run and before the restart.
    std::function<void(const std::string& dataDir)> beforeFirst = [](const std::string&) {};
    std::function<void(const std::string& dataDir)> beforeRestart = [](const std::string&) {};
    // When set, the API server is one that answers every request with this
    // body; "gzip bomb" stands for 64 MB of zeros, compressed.
    std::string apiAnswer;
    // Checks the data folder after the restart.
    std::function<void(const std::string& dataDir)> afterRestart = [](const std::string&) {};
    // What the restart logs, the line it shows first and the one a touch shows next.
    std::string restartLogged;
    std::string restartShows = "Second line.";
    std::string restartThenShows = "Reading goes on.";
};

std::ostream& operator<<(std::ostream& out, const HostileCase& c) { return out << c.name; }

class HostileInputRun : public ::testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override {
        fs::copy(std::string(EBRIN_TEST_FIXTURES) + "/scene", package(), fs::copy_options::recursive);
        fs::create_directories(dataDir());
        std::ofstream(package() + "/seed.json") << "{\"comments\": [{\"chapter\": 1, \"scenario_id\": 2, "
                                                   "\"language\": \"0\", \"body\": \"a comment\"}]}";
        for (const auto& [path, content] : GetParam().package.entries) {
            const fs::path file = package() + "/common/" + path;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << content;
        }
    }

    void TearDown() override {
        if (server_.joinable()) ebrin::testing::stopLoopbackServer(api_, server_);
    }

    std::vector<std::string> options() {
        std::vector<std::string> out = {"--package", package(), "--lang", "en"};
        const std::string& answer = GetParam().apiAnswer;
        if (answer.empty()) return out;
        if (!server_.joinable()) {
            const bool bomb = answer == "gzip bomb";
            const std::string body = bomb ? ebrin::testing::gzippedZeros(64 << 20) : answer;
            const auto reply = [body, bomb](const httplib::Request&, httplib::Response& res) {
                if (bomb) res.set_header("Content-Encoding", "gzip");
                res.set_content(body, bomb ? "application/octet-stream" : "application/json");
            };
            api_.Post(".*", reply);
            api_.Get(".*", reply);
            port_ = api_.bind_to_any_port("127.0.0.1");
            server_ = std::thread([this] { api_.listen_after_bind(); });
        }
        out.push_back("--api-url");
        out.push_back("http://127.0.0.1:" + std::to_string(port_));
        return out;
    }

    std::string package() const { return folder.file("package"); }
    std::string dataDir() const { return folder.file("data"); }

    // Plays `script` (the commands, one a line) and returns its log; the
    // run must end by itself, well before the deadline, with status 0.
    std::string play(const std::string& name, const std::string& script) {
        const std::string path = folder.file(name + ".script");
        std::ofstream(path) << script;
        Ebrin ebrin(path, dataDir(), folder.file(name + ".log"), options());
        EXPECT_TRUE(ebrin.spawned());
        const int status = ebrin.exitStatusWithin(std::chrono::seconds(240));
        const std::string log = ebrin.log();
        EXPECT_EQ(status, 0) << name << " run (" << (status == Ebrin::kTimedOut ? "hung" : "ended badly")
                             << "); its log:\n"
                             << log;
        return log;
    }
    std::string dump(const std::string& name) const { return readFile(folder.file(name + ".txt")); }

    engine::testing::TemporaryFolder folder;

private:
    httplib::Server api_;
    std::thread server_;
    int port_ = 0;
};

TEST_P(HostileInputRun, IsLoggedReadingGoesOnAndARestartWorks) {
    const HostileCase& c = GetParam();
    c.beforeFirst(dataDir());
    // "advance" waits until the line has played, then taps the stage: a line
    // that never finishes makes it give up. Whatever the hostile answer costs
    // to fetch, it is in (and logged) before the run ends.
    const std::string first = play("first",
                                   "advance\n"
                                   "wait 3\n"
                                   "wait-for answers\n"
                                   "dump second_line.txt\n"
                                   "quit\n");
    EXPECT_NE(first.find(c.logged), std::string::npos) << c.logged << "\n" << first;
    EXPECT_NE(dump("second_line").find(shown("Second line.")), std::string::npos) << dump("second_line");

    // The saved place is the second line: the restart meets the hostile input again.
    c.beforeRestart(dataDir());
    const std::string second = play("restart",
                                    "wait 3\n"
                                    "wait-for answers\n"
                                    "dump restart.txt\n"
                                    "advance\n"
                                    "wait 3\n"
                                    "dump after_restart.txt\n"
                                    "quit\n");
    if (!c.restartLogged.empty()) {
        EXPECT_NE(second.find(c.restartLogged), std::string::npos) << second;
    }
    EXPECT_NE(dump("restart").find(shown(c.restartShows)), std::string::npos) << dump("restart");
    EXPECT_NE(dump("after_restart").find(shown(c.restartThenShows)), std::string::npos) << dump("after_restart");
    c.afterRestart(dataDir());
}

const HostileCase kCases[] = {
    {"DurationsThatAreNotFinite",
     {{{"xml/scenario.xml",
        novel("", "<layer object=\"bg_room\" x=\"568\" y=\"320\"/><act name=\"nan\" object=\"bg_room\"/>"
                  "<act name=\"inf\" object=\"bg_room\"/><act name=\"huge\" object=\"bg_room\"/>")},
       {"xml/definition.xml",
        "<definition><objects><object name=\"bg_room\"><images>"
        "<graphics keys=\"day\"><srcs><src>asset/image/bg/room_day.webp</src></srcs></graphics>"
        "</images></object></objects><actions>"
        "<action name=\"nan\"><fade back=\"day\" duration=\"nan\"/></action>"
        "<action name=\"inf\"><fade back=\"day\" duration=\"inf\"/></action>"
        "<action name=\"huge\"><fade back=\"day\" duration=\"1e400\"/></action>"
        "</actions></definition>"}}},
     "ActionBuilder: fade duration=\"1e400\" is negative or not finite; taken as 0"},
    {"PicturesThatDeclareGigabytes",
     {{{"xml/scenario.xml",
        novel("", "<layer object=\"huge\" x=\"568\" y=\"320\"/><act name=\"show\" object=\"huge\"/>")},
       {"xml/definition.xml",
        "<definition><objects><object name=\"huge\"><images><graphics keys=\"all\"><srcs>"
        "<src>asset/image/huge.png</src><src>asset/image/huge.bmp</src><src>asset/image/huge.webp</src>"
        "</srcs></graphics></images></object></objects>"
        "<actions><action name=\"show\"><fade back=\"all\" duration=\"100\"/></action></actions></definition>"},
       {"asset/image/huge.png", hugePng()},
       {"asset/image/huge.bmp", hugeBmp()},
       {"asset/image/huge.webp", hugeWebp()}}},
     "a picture of 16383x16383 pixels is over the limit"},
    // Scripts: a precompiled chunk with a patched instruction, finalizers that
    // loop (at a collection, and one still held when the reader quits), a
    // pattern that backtracks without end, strings past the memory cap.
    {"AScriptThatLoadsAPatchedPrecompiledChunk",
     {{{"xml/scenario.xml",
        novel("<evaluate>local f = string.dump(function() return 1 end) local at = 31 "
              "assert(load(f:sub(1, at - 1) .. '\\1\\192\\255\\255' .. f:sub(at + 4)))()</evaluate>")}}},
     "attempt to load a binary chunk (mode is 't')"},
    {"FinalizersThatLoop",
     {{{"xml/scenario.xml",
        novel("<evaluate>kept = setmetatable({}, {__gc = function() while true do end end}) "
              "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()</evaluate>")}}},
     "Lua: script stopped after 10000000 instructions"},
    {"APatternThatBacktracksWithoutEnd",
     {{{"xml/scenario.xml", novel("<evaluate>string.find(('a'):rep(20), ('a*'):rep(40) .. 'b')</evaluate>")}}},
     // Out of instructions, or on a busy machine out of time first: either bound stops it.
     "Lua: script stopped after "},
    {"AScriptThatBuildsFortyStringsOf50MB",
     {{{"xml/scenario.xml",
        novel("<evaluate>local t = {} for i = 1, 40 do t[i] = string.rep('x', 50 * 1024 * 1024) end</evaluate>")}}},
     "Lua: script stopped at 67108864 bytes"},
    {"AChoiceWithoutOptions",
     {{{"xml/scenario.xml", novel("<select id=\"2\"/>", "")}}},
     "NovelScene: choice 2 of scenario 1 has no option; passed over"},
    {"ANumberTooLargeForADoubleInAnAnswer",
     {{{"xml/scenario.xml", novel("")}}},
     "CommentGet Failed!",
     [](const std::string&) {},
     [](const std::string&) {},
     "{\"result\": true, \"data\": [{\"id\": 1e999, \"scenario_id\": \"2\", \"body\": \"x\"}]}"},
    {"ASmallCompressedAnswerThatUnpacksToMegabytes",
     {{{"xml/scenario.xml", novel("")}}},
     "/api/comment.php failed: the answer is larger than 8388608 bytes, the most a request takes",
     [](const std::string&) {},
     [](const std::string&) {},
     "gzip bomb"},
    {"AMissingMusicFile",
     {{{"xml/scenario.xml", novel("", "<bgm src=\"asset/sound/bgm/missing.ogg\"/>")}}},
     "AudioEngine::playBGM: no music file \"asset/sound/bgm/missing.ogg\" in the package; the music stays as it was"},
    {"AnUnreadableSavedPlace",
     {{{"xml/scenario.xml", novel("")}}},
     "",
     [](const std::string&) {},
     // As a damaged disk or an older build might have left it.
     [](const std::string& dataDir) {
         ASSERT_TRUE(testing::editSettings(dataDir, [](engine::SettingsStore& store) {
             store.setStringForKey("auto_save", "<ImageLayer state=\"<layer");
         }));
     },
     "",
     [](const std::string&) {},
     "NovelScene::load: the saved place (\"auto_save\") does not parse; reading starts from the beginning",
     "First line.",
     "Second line."},
    {"ASettingsFileCutToNothing",
     {{{"xml/scenario.xml", novel("")}}},
     "",
     [](const std::string&) {},
     [](const std::string& dataDir) { std::ofstream(dataDir + "/settings.db", std::ios::trunc).flush(); },
     "",
     [](const std::string&) {},
     "is empty (cut short?); a new store starts in it",
     "First line.",
     "Second line."},
    // The store opens but SQLite refuses its format, cannot read its schema,
    // or fails every write to a page: the secret and the saved place survive.
    {"ASettingsStoreInAFormatSQLiteRefuses",
     {{{"xml/scenario.xml", novel("")}}},
     "",
     [](const std::string&) {},
     damageStore([](const std::string& file) { overwrite(file, 44, std::string("\0\0\0\x05", 4)); }),
     "",
     theSecretSurvived,
     "unsupported file format"},
    {"ASettingsStoreWithABrokenSchema",
     {{{"xml/scenario.xml", novel("")}}},
     "",
     [](const std::string&) {},
     damageStore([](const std::string& file) {
         overwrite(file, readFile(file).find("CREATE TABLE settings"), "CREATE TABLX");
     }),
     "",
     theSecretSurvived,
     "malformed database schema"},
    {"ASettingsStoreWithAPageThatFailsEveryWrite",
     {{{"xml/scenario.xml", novel("")}}},
     "",
     [](const std::string&) {},
     damageStore([](const std::string& file) {
         // The second page, the table's first: a free-block chain that points past its end.
         overwrite(file, 4096 + 1, std::string("\x0f\xf0", 2));
     }),
     "",
     theSecretSurvived,
     "fails SQLite's quick check"},
    {"AGarbageServerDatabase",
     {{{"xml/scenario.xml", novel("")}}},
     "",
     [](const std::string&) {},
     [](const std::string& dataDir) {
         std::ofstream(dataDir + "/server.db", std::ios::binary | std::ios::trunc) << std::string(4096, 'g');
         std::filesystem::remove(dataDir + "/server.db-wal");
     },
     "",
     [](const std::string&) {},
     "server.db is unusable: file is not a database; moved it to "},
};

INSTANTIATE_TEST_SUITE_P(Inputs, HostileInputRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ebrin::app
