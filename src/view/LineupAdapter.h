#pragma once

namespace ebrin {

// How the lineup gallery reaches the reading scene: the news that it has closed.
class LineupAdapter {
 public:
  virtual ~LineupAdapter() = default;
  virtual void onLineupClose() = 0;
};

}  // namespace ebrin
