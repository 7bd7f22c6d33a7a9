#pragma once

#include <functional>
#include <set>
#include <tuple>
#include <utility>

namespace ebrin {

// The route this run of the reader has taken through the story: every line
// and choice shown, by (scenario id, item id), and every option picked, by
// (scenario id, choice id, option number from 1). The reading scene and the
// choice menu report to it; writers' tools read it (route coverage).
//
// One instance for the process, created on first use; destroyCoreSingletons
// forgets it. Main thread only.
class ReadingRoute {
 public:
  using Item = std::pair<int, int>;
  using Option = std::tuple<int, int, int>;

  static ReadingRoute* getInstance();
  static void destroyInstance();

  void reachItem(int scenarioId, int itemId);
  void pickOption(int scenarioId, int choiceId, int option);

  const std::set<Item>& getItems() const { return items; }
  const std::set<Option>& getOptions() const { return options; }

  // Called after every report that adds to the route; does nothing until set.
  void setOnChange(std::function<void()> handler);
  void removeOnChange();

 private:
  ReadingRoute() = default;

  std::set<Item> items;
  std::set<Option> options;
  std::function<void()> onChange = [] {};
};

}  // namespace ebrin
