// `ebrin lint` on a small broken package with one fault of each kind, in
// every language, and on the sample novel, which has none.
#include "app/lint/Lint.h"

#include "app/Shell.h"
#include "io/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace ebrin::app::lint {
namespace {

const std::string kBroken = std::string(EBRIN_TEST_FIXTURES) + "/lint";
const std::vector<std::string> kEveryLang = {"en", "ja", "ko", "zh-CN", "zh-TW"};

TEST(Lint, FindsEveryFaultOfTheBrokenPackageWhereItIs) {
    const Findings findings = lintPackage({kBroken, kEveryLang, false});
    std::string expected =
        // A timeline point at a line the story does not have.
        "common/xml/collection.xml:5: error: <quelt_chapter> at scenario 2, line 9, which the story does not have: it "
        "is never reached\n"
        // A picture that does not decode, one that is missing, one that only English has.
        "common/xml/definition.xml:8: error: common/asset/image/torn.webp does not decode as a picture: "
        "the picture's header is cut short or gives no size\n"
        "common/xml/definition.xml:9: error: picture \"asset/image/missing.webp\" does not resolve: "
        "common/asset/image/missing.webp not found.\n"
        "common/xml/definition.xml:15: error: picture \"asset/image/ann_english.webp\" does not resolve: "
        "common/asset/image/ann_english.webp not found. [ja, ko, zh-CN, zh-TW]\n"
        // A duration that is finite but absurd.
        "common/xml/definition.xml:23: warning: a fade of 86400 s holds its line that long (durations are in "
        "milliseconds)\n";
    // The same faults in both scenario documents, and an overflow in Japanese only.
    const auto scenario = [](const std::string& file, const std::string& langs) {
        const auto at = [&](int line, const std::string& rest) {
            return file + ":" + std::to_string(line) + ": " + rest + langs;
        };
        std::string out =
            at(8, "error: speaker colour \"orange\" is not #rrggbb (it shows as #000000)") +
            at(9, "error: id 5 where 4 comes next: ids count up from 1, and reading goes from one id to the next") +
            at(10, "error: <word> without an integer id is never shown") +
            at(11, "error: no object \"nobody\" in common/xml/definition.xml") +
            at(12, "error: no action \"dance\" in common/xml/definition.xml") +
            at(13, "error: action \"wink\" fades object \"ann\" to key \"wink\", which it does not have "
                   "(common/xml/definition.xml:22)") +
            at(14, "error: common/asset/sound/torn.m4a does not decode as a sound: Invalid data found when "
                   "processing input") +
            at(15, "error: the script does not compile: [string \"setLove(\"Ann\", \"]:1: unexpected symbol near "
                   "<eof>") +
            at(16, "error: jump(2, 99) to scenario 2, which has no line or choice 99");
        if (langs == " [ja]\n") {
            out += at(17, "warning: line 10 of scenario 1 does not fit the text window at 1024x768: 6 lines of "
                          "text, room for 4") +
                   at(17, "warning: line 10 of scenario 1 does not fit the text window at 1136x640: 6 lines of "
                          "text, room for 4");
        }
        return out + at(18, "error: jump(7) to scenario 7, which no scenario carries") +
               at(21, "error: option to scenario 9, which no scenario carries") +
               at(31, "error: scenario id 2 is taken by the scenario at line 25: this one is never read");
    };
    expected += scenario("common/xml/scenario.xml", " [en, ko, zh-CN, zh-TW]\n");
    // The Japanese texts lack one that English has.
    expected += "ja/text.xml:2: error: no text \"album_top\" for ja (common/text.xml:4 has it) [ja]\n";
    expected += scenario("ja/xml/scenario.xml", " [ja]\n");
    EXPECT_EQ(findings.text(), expected);
    EXPECT_EQ(findings.count(Severity::Warning), 3);
}

TEST(Lint, OneLanguageAndJson) {
    const Findings findings = lintPackage({kBroken, {"ja"}, false});
    const Json report = Json::parse(findings.json());
    EXPECT_EQ(report["languages"], Json::array({"ja"}));
    EXPECT_EQ(report["errors"], findings.count(Severity::Error));
    const Json& first = report["findings"][0];
    EXPECT_EQ(first["file"], "common/xml/collection.xml");
    EXPECT_EQ(first["line"], 5);
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["languages"], Json::array({"ja"}));
    // One language checked: no note of languages in the text.
    EXPECT_EQ(findings.text().find(" [ja]"), std::string::npos);
    EXPECT_NE(findings.text().find("ja/xml/scenario.xml:17: warning"), std::string::npos);
}

TEST(Lint, TheCommandFailsOnAnErrorAndPassesTheSampleNovel) {
    auto lint = [](std::vector<std::string> args) {
        args.insert(args.begin(), {"ebrin", "lint"});
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int status = app::main(static_cast<int>(argv.size()), argv.data());
        const std::string out = ::testing::internal::GetCapturedStdout();
        return std::make_tuple(status, out, ::testing::internal::GetCapturedStderr());
    };
    const auto [broken, brokenOut, brokenErr] = lint({"--package", kBroken});
    EXPECT_EQ(broken, 1);
    EXPECT_NE(brokenOut.find("common/xml/scenario.xml:16: error: jump(2, 99)"), std::string::npos) << brokenOut;
    EXPECT_NE(brokenErr.find("ebrin lint: 15 errors, 1 warning"), std::string::npos) << brokenErr;

    const auto [sample, sampleOut, sampleErr] = lint({"--all-langs", "--format", "json"});
    EXPECT_EQ(sample, 0) << sampleOut;
    EXPECT_EQ(Json::parse(sampleOut)["errors"], 0) << sampleOut;

    const auto [bad, badOut, badErr] = lint({"--lang", "ja", "--all-langs"});
    EXPECT_NE(bad, 0);
    EXPECT_NE(badErr.find("excludes"), std::string::npos) << badErr;
}

}  // namespace
}  // namespace ebrin::app::lint
