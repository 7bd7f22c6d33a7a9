/*
 * Checks how lines seen are merged into runs, saved and loaded back. Marking a line updates the
 * runs and writes them to the settings store as XML text; destroying the instance makes the next
 * access load that text again. The tests use this to imitate a restart and to feed in stored text
 * of their own.
 */
#include "scene/NovelScene/ReadLines.h"

#include <gtest/gtest.h>

#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"

namespace ebrin {
namespace {

class ReadLinesTest : public engine::testing::EngineTest {
 protected:
  // The instance is global and would carry its runs into the next test, so it goes first, before
  // the engine's own tear-down.
  void TearDown() override {
    ReadLines::destroyInstance();
    EngineTest::TearDown();
  }
  ReadLines* lines() { return ReadLines::getInstance(); }
  // As after a restart: the lines come from the store again.
  void restart() { ReadLines::destroyInstance(); }
  // The default tells a value never written from one written as an empty string.
  std::string stored() { return engine::SettingsStore::getInstance()->getStringForKey("read_lines", "<absent>"); }
};

TEST_F(ReadLinesTest, LinesSeenJoinIntoRunsThatAreWrittenThroughAtOnce) {
  EXPECT_FALSE(lines()->isRead(1, 1));
  EXPECT_EQ(stored(), "<absent>");
  EXPECT_TRUE(lines()->markRead(1, 3));
  EXPECT_TRUE(lines()->markRead(1, 1));
  EXPECT_EQ(stored(), "<read s=\"1\" from=\"1\" to=\"1\"/>\n\n<read s=\"1\" from=\"3\" to=\"3\"/>\n");
  // The line between joins the two runs; a line seen again changes nothing.
  EXPECT_TRUE(lines()->markRead(1, 2));
  // The result says whether anything changed, not whether the line is read.
  EXPECT_FALSE(lines()->markRead(1, 2));
  EXPECT_TRUE(lines()->markRead(2, 7));
  EXPECT_EQ(stored(), "<read s=\"1\" from=\"1\" to=\"3\"/>\n\n<read s=\"2\" from=\"7\" to=\"7\"/>\n");
  for (int w : {1, 2, 3}) EXPECT_TRUE(lines()->isRead(1, w)) << w;
  EXPECT_FALSE(lines()->isRead(1, 4));
  EXPECT_FALSE(lines()->isRead(2, 6));
  EXPECT_FALSE(lines()->isRead(3, 1));

  restart();
  EXPECT_TRUE(lines()->isRead(1, 2));
  EXPECT_TRUE(lines()->isRead(2, 7));
  EXPECT_FALSE(lines()->isRead(1, 4));
}

TEST_F(ReadLinesTest, StoredRunsAreTakenAsTheySayAndNonsenseMarksNothing) {
  struct Case {
    const char* stored;
    std::vector<std::pair<int, int>> read, unread;
  };
  // In the first case 1-5 and 3-9 overlap and 10 touches 9, giving 1-10. The cases at the ends of
  // an int matter because looking for a neighbour with to + 1 or from - 1 would overflow there.
  const Case cases[] = {
      // Overlapping and touching runs, written by hand, are one.
      {"<read s=\"1\" from=\"1\" to=\"5\"/><read s=\"1\" from=\"3\" to=\"9\"/><read s=\"1\" from=\"10\" to=\"10\"/>",
       {{1, 1}, {1, 9}, {1, 10}},
       {{1, 11}, {2, 1}}},
      // A reversed run, ids at the ends of an int, other elements.
      {"<read s=\"1\" from=\"5\" to=\"2\"/><read s=\"3\" from=\"2147483646\" to=\"2147483647\"/><other s=\"4\"/>",
       {{3, 2147483647}},
       {{1, 3}, {4, 0}}},
      {"<read s=\"1\" from=\"-2147483648\" to=\"-2147483648\"/>", {{1, -2147483648}}, {{1, 0}}},
      {"<read s=\"1\" from=\"1\" to=\"3\"", {}, {{1, 1}}},
      {"not xml", {}, {{1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The text must be in the store before the restart, because it is read when the new instance
    // loads.
    engine::SettingsStore::getInstance()->setStringForKey("read_lines", c.stored);
    restart();
    for (const auto& [s, w] : c.read) EXPECT_TRUE(lines()->isRead(s, w)) << s << "," << w;
    for (const auto& [s, w] : c.unread) EXPECT_FALSE(lines()->isRead(s, w)) << s << "," << w;
  }
  EXPECT_TRUE(logs().contains("ReadLines::load: the stored lines read (\"read_lines\") do not parse"));
}

}  // namespace
}  // namespace ebrin
