// Route coverage: the route file of a run, and the merged report of runs
// over a package's scenario document.
#include "app/coverage/Coverage.h"
#include "app/coverage/RouteFile.h"

#include "engine/testing/EngineTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ebrin::app::coverage {
namespace {

// A package of two scenarios: three lines and a choice of two, then two lines.
class CoverageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(package.file("common/xml"));
        std::ofstream(package.file("common/xml/scenario.xml")) << R"xml(<?xml version="1.0" encoding="UTF-8"?>
<scenarios>
  <scenario id="1">
    <contents>
      <word id="1">First line.</word>
      <word id="2" speaker="Ann">A line of more than sixty characters, which the report cuts short at its end.</word>
      <select id="3">
        <option target="2">To two</option>
        <option evaluate="setLove('Ann', 1)">Stay</option>
      </select>
      <word id="4">After the choice.</word>
    </contents>
  </scenario>
  <scenario id="2">
    <contents>
      <word id="1">Two.</word>
      <word id="2">Two, the end.</word>
    </contents>
  </scenario>
</scenarios>
)xml";
    }

    engine::testing::TemporaryFolder package;
};

TEST_F(CoverageTest, MergedRunsGiveTheSharePerScenarioAndWhatNoRunReached) {
    Route toTwo;
    toTwo.language = "en";
    toTwo.items = {{1, 1}, {1, 3}, {1, 4}, {2, 1}, {2, 2}};
    toTwo.options = {{1, 3, 1}};
    Route stopped;
    // This run repeats a line of the first one and names no language. The merge counts the line
    // once, and the heading still says en.
    stopped.items = {{1, 1}};
    std::string text;
    ASSERT_TRUE(report({toTwo, stopped}, package.path(), &text)) << text;
    // Percentages are rounded down: 2 of 3 is 66.67 and shows as 66%. The unreached line is cut to
    // 59 characters, so that it takes 60 with the ellipsis.
    EXPECT_EQ(text,
              "Route coverage of 2 runs: common/xml/scenario.xml (en)\n"
              "  scenario 1: lines 2 of 3 (66%), options 1 of 2 (50%)\n"
              "  scenario 2: lines 2 of 2 (100%), no choices\n"
              "  all: lines 4 of 5 (80%), options 1 of 2 (50%)\n"
              "Not reached:\n"
              "  common/xml/scenario.xml:6: line 2 of scenario 1: A line of more than sixty characters, which the "
              "report cuts…\n"
              "  common/xml/scenario.xml:9: option 2 of choice 3 in scenario 1: Stay\n");

    toTwo.items.insert({1, 2});
    toTwo.options.insert({1, 3, 2});
    ASSERT_TRUE(report({toTwo}, package.path(), &text));
    EXPECT_NE(text.find("  all: lines 5 of 5 (100%), options 2 of 2 (100%)\nEvery line and option was reached.\n"),
              std::string::npos)
        << text;

    // On failure the same string carries the reason in place of a report.
    EXPECT_FALSE(report({toTwo}, package.file("nowhere"), &text));
    EXPECT_EQ(text, "common/xml/scenario.xml not found.");
}

TEST_F(CoverageTest, TheRouteFileReadsBackAndRefusesWhatIsNoRoute) {
    Route route;
    route.package = "/somewhere/package";
    route.language = "ja";
    route.items = {{1, 1}, {3, 12}};
    route.options = {{1, 19, 2}};
    ASSERT_TRUE(writeRoute(route, package.file("run.json")));
    Route back;
    std::string error;
    ASSERT_TRUE(readRoute(package.file("run.json"), &back, &error)) << error;
    EXPECT_EQ(back.package, route.package);
    EXPECT_EQ(back.language, "ja");
    EXPECT_EQ(back.items, route.items);
    EXPECT_EQ(back.options, route.options);

    struct Case {
        const char* text;
        const char* error;
    };
    // The objects quoted in the last two messages have their keys in alphabetical order, whatever
    // their order in the input.
    for (const Case& c : {Case{"{\"items\": [", "syntax error at line 1 near: "},
                          Case{"[1, 2]", "not a route: no \"items\" and \"options\" lists"},
                          Case{"{\"items\": [{\"scenario\": 1}], \"options\": []}",
                               "an item without integer \"scenario\" and \"id\": {\"scenario\":1}"},
                          Case{"{\"items\": [], \"options\": [{\"scenario\": 1, \"choice\": 2, \"option\": \"x\"}]}",
                               "an option without integer \"scenario\", \"choice\" and \"option\": "
                               "{\"choice\":2,\"option\":\"x\",\"scenario\":1}"}}) {
        EXPECT_FALSE(fromJson(c.text, &back, &error)) << c.text;
        // Just the beginning is compared, so the parser's own wording after "near: " may vary.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.text;
    }
}

TEST_F(CoverageTest, TheCommandStopsOnAFileThatIsNoRoute) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // command reads it.
    std::ofstream(package.file("broken.json")) << "not json";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({{package.file("broken.json")}, package.path(), ""}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ebrin coverage: " + package.file("broken.json") +
                                                            ": syntax error at line 1"),
              std::string::npos);
}

}  // namespace
}  // namespace ebrin::app::coverage
