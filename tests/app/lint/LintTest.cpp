// `ebrin lint` on a small broken package with one fault of each kind, in
// every language, and on the sample novel, which has none.
#include "app/lint/Lint.h"

#include "app/Shell.h"
#include "io/Json.h"
#include "platform/ScopedEnv.h"
#include "scene/FixedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace ebrin::app::lint {
namespace {

const std::string kBroken = std::string(EBRIN_TEST_FIXTURES) + "/lint";
const std::vector<std::string> kEveryLang = {"en", "ja", "ko", "zh-CN", "zh-TW"};

// Of the pictures and sounds that the reader loads by name, the broken
// package has only what its lines need, a broken one and one in English only.
const std::set<std::string> kFixedInTheBrokenPackage = {
    "common_ui/menu-bg.webp", "common_ui/bg_choice_text.webp", "common_ui/bg_choice_text_selected.webp",
    "ui/choice_text_.webp", "ui/novel_end_button_tl.webp", "ui/novel_end_button_lu.webp"};

bool isFixedFinding(const std::string& line) { return line.find(": the reader loads this ") != std::string::npos; }

// The findings' lines, those about the files the reader loads by name
// (sorted) or the others (in order).
std::vector<std::string> linesOf(const std::string& text, bool fixed) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (isFixedFinding(line) == fixed) lines.push_back(line);
    if (fixed) std::sort(lines.begin(), lines.end());
    return lines;
}

// Every picture and sound the reader loads by name that the broken package lacks.
std::vector<std::string> missingFixed() {
    std::vector<std::string> lines;
    for (const FixedResource& fixed : fixedResources()) {
        if (fixed.kind == FixedResourceKind::Document || kFixedInTheBrokenPackage.count(fixed.path)) continue;
        lines.push_back("common/" + fixed.path + ":0: error: the reader loads this " +
                        (fixed.kind == FixedResourceKind::Sound ? "sound" : "picture") + " by name (" + fixed.screen +
                        "), and neither the language's folder nor common/ has it");
    }
    return lines;
}

TEST(Lint, FindsEveryFileTheReaderLoadsByNameThatThePackageLacksOrCannotDecode) {
    const Findings findings = lintPackage({kBroken, kEveryLang, false});
    std::vector<std::string> expected = missingFixed();
    EXPECT_GT(expected.size(), 100u);
    expected.push_back("common/ui/novel_end_button_lu.webp:0: error: the reader loads this picture by name (the "
                       "ending), and neither the language's folder nor common/ has it [ja, ko, zh-CN, zh-TW]");
    expected.push_back("common/ui/novel_end_button_tl.webp:0: error: the reader loads this picture by name (the "
                       "ending), and it does not decode: the picture's header is cut short or gives no size");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(linesOf(findings.text(), true), expected);
}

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
    std::string others;
    for (const std::string& line : linesOf(findings.text(), false)) others += line + "\n";
    EXPECT_EQ(others, expected);
    EXPECT_EQ(findings.count(Severity::Warning), 3);
}

TEST(Lint, OneLanguageAndJson) {
    const Findings findings = lintPackage({kBroken, {"ja"}, false});
    const Json report = Json::parse(findings.json());
    EXPECT_EQ(report["languages"], Json::array({"ja"}));
    EXPECT_EQ(report["errors"], findings.count(Severity::Error));
    // In the order of the text: by file, then line.
    const Json& first = report["findings"][0];
    EXPECT_EQ(first["file"], "common/asset/image/bg/bg_title.webp");
    EXPECT_EQ(first["line"], 0);
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["languages"], Json::array({"ja"}));
    const auto point = std::find_if(report["findings"].begin(), report["findings"].end(),
                                    [](const Json& f) { return f["file"] == "common/xml/collection.xml"; });
    ASSERT_NE(point, report["findings"].end());
    EXPECT_EQ((*point)["line"], 5);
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
    // The faults above in English, and the files it lacks or cannot decode of those the reader loads by name.
    const std::string summary = "ebrin lint: " + std::to_string(15 + missingFixed().size() + 1) + " errors, 1 warning (en)\n";
    EXPECT_NE(brokenErr.find(summary), std::string::npos) << brokenErr;

    const auto [sample, sampleOut, sampleErr] = lint({"--all-langs", "--format", "json"});
    EXPECT_EQ(sample, 0) << sampleOut;
    EXPECT_EQ(Json::parse(sampleOut)["errors"], 0) << sampleOut;

    const auto [bad, badOut, badErr] = lint({"--lang", "ja", "--all-langs"});
    EXPECT_NE(bad, 0);
    EXPECT_NE(badErr.find("excludes"), std::string::npos) << badErr;

    // The reader's settings need a folder of the tool's own: without one,
    // lint stops with the reason instead of passing the sample novel.
    const ebrin::testing::ScopedEnv nowhere("TMPDIR", "/no/such/folder");
    const auto [homeless, homelessOut, homelessErr] = lint({});
    EXPECT_EQ(homeless, 1) << homelessOut;
    EXPECT_EQ(homelessErr,
              "ebrin: PackageSession: cannot make a temporary folder in /no/such/folder: No such file or directory\n");
}

}  // namespace
}  // namespace ebrin::app::lint
