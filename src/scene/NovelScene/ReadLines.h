#pragma once

#include <map>
#include <string>

namespace ebrin {

// The lines the reader has seen, in any language: skipping goes quickly
// through them and stops at the first one not seen. They persist under the
// settings key "read_lines" as runs of word ids per scenario, in ascending
// order:
//
//   <read s="1" from="1" to="24"/>
//   <read s="2" from="1" to="7"/>
//
// A line seen for the first time is written through at once (and flushed),
// as the album's flags are, so what was read survives the app being killed.
// A stored text that does not parse marks nothing. One instance for the
// process, made on first use; destroyCoreSingletons forgets it. Main thread
// only.
class ReadLines {
 public:
  // Created on first use, with the stored lines.
  static ReadLines* getInstance();
  static void destroyInstance();

  bool isRead(int scenarioId, int wordId) const;
  // Marks the line read; whether it was new (then the store is written).
  bool markRead(int scenarioId, int wordId);

  // The stored text of the lines read so far.
  std::string toText() const;

 private:
  ReadLines();
  void load();
  // Adds the ids first…last, joining the runs it overlaps or touches.
  void addRun(int scenarioId, int first, int last);

  static ReadLines* instance_;

  // Per scenario: the runs of read word ids, first id to last id.
  std::map<int, std::map<int, int>> runs_;
};

}  // namespace ebrin
