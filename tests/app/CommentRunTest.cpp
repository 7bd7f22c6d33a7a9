// End-to-end comments on the sample novel, headless and scripted, against
// the embedded API server with its seed: the first line's comments flow;
// the reader posts one, reports one and switches the language filter; the
// post and the report are in the server's database; after a restart the
// posted comment flows again, now from the server.
//
// Screenshots and dumps stay in <build>/screenshots/comments/.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunEbrin.h"
#include "engine/store/SettingsStore.h"
#include "server/EmbeddedServer.h"

namespace ebrin::app {
namespace {

using testing::readFile;
using testing::subtree;

const std::string kPackage = std::string(EBRIN_SOURCE_DIR) + "/package";
const std::string kSecret = "0123456789abcdef0123456789abcdef";

// What `ebrin-server --db <database> <arguments>` prints.
std::string serverAdmin(const std::string& database, const std::string& arguments) {
    const std::string command = std::string(EBRIN_SERVER_BINARY) + " --db '" + database + "' " + arguments + " 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
}

// The tab-separated row of a listing that contains `text`, split into its fields.
std::vector<std::string> rowWith(const std::string& listing, const std::string& text) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(text) == std::string::npos) continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        return fields;
    }
    return {};
}

class CommentRunTest : public ::testing::Test, protected testing::RunEbrin {
protected:
    // A reader who has been through the title screen before: their secret in
    // the settings, and the server knows them (the start request registered them).
    void SetUp() override {
        ASSERT_TRUE(testing::editSettings(
            dataDir(), [](engine::SettingsStore& settings) { settings.setStringForKey("kSecretKey", kSecret); }));

        server::EmbeddedServer server;
        const std::string url = server.start({dataDir() + "/server.db", kPackage + "/lineup", kPackage + "/seed.json"});
        httplib::Client client(url);
        const auto answer = client.Post("/api/start.php",
                                        httplib::Params{{"kind", "android"}, {"language", "en"}, {"present_id", "0"},
                                                        {"project_id", "36"}, {"secret", kSecret}, {"version", "1"}});
        ASSERT_TRUE(answer && answer->status == 200) << (answer ? answer->body : "no answer");
        server.stop();
    }

    std::string database() const { return dataDir() + "/server.db"; }
};

TEST_F(CommentRunTest, AReaderSeesCommentsFlowPostsOneReportsOneAndFindsItAgainAfterARestart) {
    const std::string dir = testing::prepareRun("comments", std::string(EBRIN_SOURCE_DIR) + "/tests/app/comments",
                                                {"post_and_report.script", "restart.script"});
    const std::vector<std::string> options = {"--scene", "novel", "--lang", "en", "--log-level", "info"};
    std::vector<std::string> first = options;
    first.insert(first.end(), {"--log-file", dir + "/log.txt"});
    ASSERT_EQ(playFile(dir + "/post_and_report.script", first), 0) << readFile(dir + "/log.txt");

    // The seeded comments of the first line run through the bar.
    EXPECT_NE(subtree(readFile(dir + "/flow.txt"), "CommentLayer").find("text=\"And so it begins!\""),
              std::string::npos);
    // The list shows the newest of the line's six, Japanese and English among them.
    const std::string list = subtree(readFile(dir + "/list.txt"), "AllCommentLayer");
    EXPECT_NE(list.find("text=\"I can almost hear that ferry horn.\""), std::string::npos) << list;
    EXPECT_NE(list.find("text=\"フェリーの汽笛、いい音だね\""), std::string::npos) << list;
    // Posted: listed at once, with the notice.
    const std::string posted = readFile(dir + "/posted.txt");
    EXPECT_NE(subtree(posted, "AllCommentLayer").find("text=\"What a lovely harbour town!\""), std::string::npos);
    EXPECT_NE(subtree(posted, "CommentNotice").find("/ui/notice_desc_didcomment.webp\""), std::string::npos) << posted;
    EXPECT_NE(subtree(readFile(dir + "/report.txt"), "CommentNotice").find("/ui/notice_desc_report.webp\""),
              std::string::npos);
    EXPECT_NE(subtree(readFile(dir + "/reported.txt"), "CommentNotice").find("/ui/notice_desc_didreport.webp\""),
              std::string::npos);
    // The reader's language only, then every language again.
    const std::string english = subtree(readFile(dir + "/english.txt"), "AllCommentLayer");
    EXPECT_NE(english.find("text=\"And so it begins!\""), std::string::npos) << english;
    EXPECT_EQ(english.find("text=\"フェリーの汽笛、いい音だね\""), std::string::npos) << english;
    EXPECT_NE(subtree(readFile(dir + "/every_language.txt"), "AllCommentLayer").find("text=\"フェリーの汽笛、いい音だね\""),
              std::string::npos);
    EXPECT_EQ(subtree(readFile(dir + "/after.txt"), "AllCommentLayer"), "");

    // Both requests reached the server with their fields.
    const std::string comments = serverAdmin(database(), "comment list --chapter 1");
    const std::vector<std::string> mine = rowWith(comments, "What a lovely harbour town!");
    ASSERT_EQ(mine.size(), 8u) << comments;  // id chapter scenario_id language reports hidden posted body
    EXPECT_EQ(mine[1], "1");
    EXPECT_EQ(mine[2], "2");
    EXPECT_EQ(mine[3], "0");
    const std::vector<std::string> reported = rowWith(comments, "フェリーの汽笛、いい音だね");
    ASSERT_EQ(reported.size(), 8u) << comments;
    EXPECT_EQ(reported[4], "1") << "one report" << comments;
    const std::string reports = serverAdmin(database(), "report list --comment " + reported[0]);
    const std::vector<std::string> report = rowWith(reports, "\t1\t2\t");  // comment, reporter, chapter 1, line 2
    ASSERT_EQ(report.size(), 5u) << reports;
    EXPECT_EQ(report[0], reported[0]);

    // Started again: the posted comment comes back from the server and flows.
    std::vector<std::string> second = options;
    second.insert(second.end(), {"--log-file", dir + "/log_restart.txt"});
    ASSERT_EQ(playFile(dir + "/restart.script", second), 0) << readFile(dir + "/log_restart.txt");
    EXPECT_NE(subtree(readFile(dir + "/flow_again.txt"), "CommentLayer").find("text=\"What a lovely harbour town!\""),
              std::string::npos);
    EXPECT_NE(subtree(readFile(dir + "/list_again.txt"), "AllCommentLayer").find("text=\"What a lovely harbour town!\""),
              std::string::npos);
    EXPECT_NE(subtree(readFile(dir + "/line2.txt"), "CommentLayer").find("text=\"I already like this place.\""),
              std::string::npos);
    for (const char* shot : {"flow", "list", "posted", "report", "reported", "english", "list_again", "line2"}) {
        EXPECT_GT(std::filesystem::file_size(dir + "/" + shot + ".png"), 0u) << shot;
    }
}

}  // namespace
}  // namespace ebrin::app
