/*
 * Checks how reading points are taken from the collection document, saved with a state and a time,
 * listed for the gallery and rolled back. The document decides what may be saved, while the
 * settings store keeps the saved entries as XML text under one key. Tests reach the singleton
 * through timeline(), which gives it a clock they can move, and restart() drops it so that the
 * next call has to read document and store anew.
 */
#include "scene/NovelScene/TimeLine.h"

#include <gtest/gtest.h>

#include "engine/store/SettingsStore.h"
#include "scene/PackageTest.h"

namespace ebrin {
namespace {

using std::chrono::minutes;
using Kind = TimelineItem::Kind;
using Ids = std::pair<int, int>;

class TimeLineTest : public testing::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useFixture("script/collection");
  }

  TimeLine* timeline() {
    TimeLine* t = TimeLine::getInstance();
    // Set on every call because restart() destroys the instance together with its clock. The
    // lambda reads now_ when it is called, so moving now_ affects later saves.
    t->setClock([this] { return now_; });
    return t;
  }
  // As after a restart of the app.
  void restart() { TimeLine::destroyInstance(); }

  // The fallback text tells a key that was never written from one that was.
  std::string stored() { return engine::SettingsStore::getInstance()->getStringForKey("timeline", "<absent>"); }

  // Keeps order and repeats, both of which the tests compare.
  static std::vector<Ids> idsOf(const std::vector<TimelineItem>& items) {
    std::vector<Ids> ids;
    for (const auto& item : items) ids.emplace_back(item.scenarioId, item.wordId);
    return ids;
  }

  // A whole number of minutes since the epoch, the unit in which unlocked_at is stored.
  std::chrono::system_clock::time_point now_ = std::chrono::system_clock::time_point(minutes(29'000'000));
};

TEST_F(TimeLineTest, PointsOfTheCollectionDocument) {
  const auto& points = timeline()->getPoints();
  // Points that occur twice, here {1, 4} and {3, 5}, are kept twice.
  EXPECT_EQ(idsOf(points), (std::vector<Ids>{{1, 1}, {2, 7}, {3, 5}, {4, 1}, {1, 4}, {1, 4}, {3, 5}}));
  std::vector<Kind> kinds;
  for (const auto& p : points) kinds.push_back(p.kind);
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Chapter, Kind::Share, Kind::Select, Kind::Chapter, Kind::Share,
                                      Kind::Share, Kind::Select}));
  using Layer = TimelineItem::Layer;
  EXPECT_EQ(points[0].layers, (std::vector<Layer>{{Layer::Type::Image, "timeline/one.webp"},
                                                  {Layer::Type::Image, "timeline/one_top.webp"}}));
  // A point from the document carries no state; only those listed by getTimeLine() are marked as
  // having one.
  EXPECT_FALSE(points[0].hasState);
  EXPECT_TRUE(timeline()->isTimelinePoint(2, 7));
  EXPECT_FALSE(timeline()->isTimelinePoint(99, 1));
  // The scenario comes first and the word second: {2, 7} is a point, {7, 2} is not.
  EXPECT_FALSE(timeline()->isTimelinePoint(7, 2));
}

TEST_F(TimeLineTest, SavedPointsAreStoredNewestChapterFirst) {
  // A refused save must leave the store untouched, not even creating the key.
  EXPECT_FALSE(timeline()->saveNovelScene(1, 2, "not a point"));
  EXPECT_EQ(stored(), "<absent>");

  EXPECT_TRUE(timeline()->saveNovelScene(1, 1, "<A x=\"1\"/>"));
  now_ += minutes(3);
  EXPECT_TRUE(timeline()->saveNovelScene(3, 5, "three"));
  // Scenario 3 stands before scenario 1. The state is escaped to fit in an attribute, and the time
  // is 29000000 + 3 minutes.
  EXPECT_EQ(stored(),
            "<timeline state=\"three\" scenarioID=\"3\" wordID=\"5\" unlocked_at=\"29000003\"/>\n\n"
            "<timeline state=\"&lt;A x=&quot;1&quot;/&gt;\" scenarioID=\"1\" wordID=\"1\" "
            "unlocked_at=\"29000000\"/>\n");

  // Without the restart the states could come from memory; now they must survive being written,
  // unescaped and read back.
  restart();
  EXPECT_EQ(timeline()->loadNovelScene(1, 1), "<A x=\"1\"/>");
  EXPECT_EQ(timeline()->loadNovelScene(3, 5), "three");
  // {4, 1} is a point of the document but was never saved, so it gives an empty state.
  EXPECT_EQ(timeline()->loadNovelScene(4, 1), "");
}

TEST_F(TimeLineTest, TheGalleryListsPassedChaptersAndChoices) {
  EXPECT_TRUE(timeline()->getTimeLine().empty());
  timeline()->saveNovelScene(3, 5, "first pass");
  timeline()->saveNovelScene(2, 7, "a share point");
  timeline()->saveNovelScene(1, 1, "one");
  // The 59 seconds are there to be dropped: the second save is stamped 29000010, not 29000011.
  now_ += minutes(10) + std::chrono::seconds(59);
  timeline()->saveNovelScene(3, 5, "second pass");

  const auto listed = timeline()->getTimeLine();
  // Document order; the share point is saved but not listed; the point
  // listed twice in the document appears twice.
  EXPECT_EQ(idsOf(listed), (std::vector<Ids>{{1, 1}, {3, 5}, {3, 5}}));
  EXPECT_EQ(timeline()->loadNovelScene(2, 7), "a share point");
  // Saving a point again replaces both its state and its time.
  EXPECT_EQ(timeline()->loadNovelScene(3, 5), "second pass");
  for (const auto& item : listed) EXPECT_TRUE(item.hasState);
  EXPECT_EQ(listed[0].unlockedAt, std::chrono::system_clock::time_point(minutes(29'000'000)));
  EXPECT_EQ(listed[1].unlockedAt, std::chrono::system_clock::time_point(minutes(29'000'010)));
  EXPECT_EQ(listed[1].layers, listed[2].layers);
  EXPECT_EQ(listed[0].layers.size(), 2u);
}

TEST_F(TimeLineTest, RollBackForgetsLaterChapters) {
  // Stored entries are taken as they are, points of the document or not.
  engine::SettingsStore::getInstance()->setStringForKey(
      "timeline",
      "<timeline state=\"six\" scenarioID=\"6\" wordID=\"0\" unlocked_at=\"3\"/>"
      "<any state=\"five\" scenarioID=\"5\" wordID=\"30\" unlocked_at=\"2\"/>"
      "<timeline state=\"two\" scenarioID=\"2\" wordID=\"1\" unlocked_at=\"1\"/>");
  // Only the scenario decides here: 6 is later than 5 and goes, while {5, 30} stays although its
  // word is past 10.
  timeline()->rollBack(5, 10);
  std::vector<Ids> kept;
  for (const auto& [ids, info] : timeline()->getSaved()) kept.push_back(ids);
  // getSaved() runs in ascending order, the stored text in descending order.
  EXPECT_EQ(kept, (std::vector<Ids>{{2, 1}, {5, 30}}));
  EXPECT_EQ(stored(),
            "<timeline state=\"five\" scenarioID=\"5\" wordID=\"30\" unlocked_at=\"2\"/>\n\n"
            "<timeline state=\"two\" scenarioID=\"2\" wordID=\"1\" unlocked_at=\"1\"/>\n");

  // Both remaining scenarios are later than 0, so nothing is left.
  timeline()->rollBack(0, 0);
  EXPECT_EQ(stored(), "");
}

TEST_F(TimeLineTest, WhatCannotBeReadGivesNothing) {
  // The element is cut off before its end, and the broken text yields no entries.
  engine::SettingsStore::getInstance()->setStringForKey("timeline", "<timeline state=\"x\" scenarioID=\"1\"");
  EXPECT_TRUE(timeline()->getSaved().empty());

  // The instance has to go before the package changes, so that the next one looks for its document
  // in the new package.
  restart();
  useWrittenPackage();
  EXPECT_TRUE(timeline()->getPoints().empty());
  EXPECT_TRUE(logs().contains("Timeline: common/xml/collection.xml not found.; no timeline points"));
  // {1, 1} can be saved with the fixture's document, but with no points loaded every save is
  // refused.
  EXPECT_FALSE(timeline()->saveNovelScene(1, 1, "state"));

  restart();
  // The chapter inside is itself incomplete and the collection is never closed; nothing is
  // salvaged from such a document.
  writeFile("common/xml/collection.xml", "<collection><quelt_chapter scenario_id=\"1\" word_id=\"1\">");
  EXPECT_TRUE(timeline()->getPoints().empty());
}

}  // namespace
}  // namespace ebrin
