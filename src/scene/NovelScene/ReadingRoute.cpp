/*
 * Records the items reached and options picked in sets, and calls the change handler just when a
 * report adds something new.
 */
#include "scene/NovelScene/ReadingRoute.h"

#include <memory>
#include <utility>

#include "view/NeverEmpty.h"

namespace ebrin {

namespace {

std::unique_ptr<ReadingRoute>& instance() {
  static std::unique_ptr<ReadingRoute> route;
  return route;
}

}  // namespace

ReadingRoute* ReadingRoute::getInstance() {
  auto& route = instance();
  if (!route) route.reset(new ReadingRoute());
  return route.get();
}

void ReadingRoute::destroyInstance() { instance().reset(); }

void ReadingRoute::reachItem(int scenarioId, int itemId) {
  // emplace yields false for a pair already stored, so showing an item again stays silent.
  if (items.emplace(scenarioId, itemId).second) onChange();
}

void ReadingRoute::pickOption(int scenarioId, int choiceId, int option) {
  if (options.emplace(scenarioId, choiceId, option).second) onChange();
}

void ReadingRoute::setOnChange(std::function<void()> handler) { onChange = neverEmpty(std::move(handler)); }

// An empty lambda, because calling an empty std::function throws.
void ReadingRoute::removeOnChange() { onChange = [] {}; }

}  // namespace ebrin
