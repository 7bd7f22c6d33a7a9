#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace ebrin {

// The way back through what the reading scene showed: the snapshot taken
// just before each item (a line or a choice) was shown, newest last, for the
// item on screen and the kSteps before it. A value, owned by the scene;
// main thread.
class Rollback {
 public:
  static constexpr std::size_t kSteps = 50;

  struct Step {
    std::string snapshot;
    bool line = false;  // a line (it joined the backlog), not a choice
  };

  // The item now shown; the oldest step falls out past kSteps.
  void push(std::string snapshot, bool line);
  // Whether there is an item before the one on screen.
  bool canGoBack() const { return steps_.size() > 1; }
  // Forgets the item on screen and returns the one before it, which is on
  // screen again once the scene has restored it; nullptr when there is none.
  const Step* goBack(Step* left = nullptr);
  void clear() { steps_.clear(); }
  std::size_t size() const { return steps_.size(); }

 private:
  std::deque<Step> steps_;
};

}  // namespace ebrin
