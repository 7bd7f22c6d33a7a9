#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scene/NovelScene/TimelineItem.h"

namespace ebrin {

// The timeline points of the collection document ("xml/collection.xml":
// every <quelt_chapter>, <quelt_share> and <quelt_select>, with
// "scenario_id", "word_id" and <image timeline="…"/> children) and the scene
// snapshots saved when reading passed them. The saved snapshots persist under
// the settings key "timeline":
//
//   <timeline state="…snapshot…" scenarioID="3" wordID="5" unlocked_at="29000000"/>
//   <timeline state="…" scenarioID="1" wordID="2" unlocked_at="28999000"/>
//
// in descending (scenario id, word id) order; "unlocked_at" is in whole
// minutes since the Unix epoch. A missing or unparsable collection document
// gives no points. Main thread only.
class TimeLine {
 public:
  // What is saved for a passed point.
  struct TimelineInfo {
    std::string state;
    // Whole minutes since the Unix epoch.
    int unlockedAt = 0;
  };
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // Created on first use: reads the collection document, then the saved points.
  static TimeLine* getInstance();
  static void destroyInstance();

  // Appends the points of the document at the localized `path`.
  void ParseXML(const std::string& path);

  bool isTimelinePoint(int scenarioId, int wordId) const;
  // Saves `state` with the current minute when (scenarioId, wordId) is a
  // point, and stores the timeline; false (and nothing changes) otherwise.
  bool saveNovelScene(int scenarioId, int wordId, const std::string& state);
  // The saved snapshot of the point, or the empty text.
  std::string loadNovelScene(int scenarioId, int wordId) const;
  // Forgets the saved points of scenarios after `scenarioId` (a restart from
  // an earlier chapter), and stores the timeline.
  void rollBack(int scenarioId, int wordId);
  // The passed chapter and choice points in document order, each with the
  // minute it was last passed; share points are never listed.
  std::vector<TimelineItem> getTimeLine() const;

  void save() const;
  void load();

  const std::vector<TimelineItem>& getPoints() const { return points_; }
  const std::map<std::pair<int, int>, TimelineInfo>& getSaved() const { return saved_; }

  // The time source of saveNovelScene (the system clock unless a test sets one).
  void setClock(Clock clock) { clock_ = std::move(clock); }

 private:
  TimeLine();

  static TimeLine* instance_;

  std::vector<TimelineItem> points_;
  std::map<std::pair<int, int>, TimelineInfo> saved_;
  Clock clock_;
};

}  // namespace ebrin
