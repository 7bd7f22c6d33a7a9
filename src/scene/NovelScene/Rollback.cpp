/*
 * Keeps a bounded stack of snapshots with the current item last.
 */
#include "scene/NovelScene/Rollback.h"

#include <utility>

namespace ebrin {

void Rollback::push(std::string snapshot, bool line) {
  steps_.push_back({std::move(snapshot), line});
  while (steps_.size() > kSteps + 1) steps_.pop_front();
}

const Rollback::Step* Rollback::goBack(Step* left) {
  if (!canGoBack()) return nullptr;
  if (left != nullptr) *left = std::move(steps_.back());
  steps_.pop_back();
  // Points into steps_, valid until that step is removed.
  return &steps_.back();
}

}  // namespace ebrin
