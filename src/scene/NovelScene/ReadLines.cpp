/*
 * Remembers which word ids were read as closed runs per scenario. Both load and markRead add ids
 * through addRun, which keeps the runs of a scenario disjoint with a gap between them, so isRead
 * has to check just one run. After each new id, markRead hands the complete text to ConfigCenter,
 * and load reads it back when the instance is created.
 */
#include "scene/NovelScene/ReadLines.h"

#include <tinyxml2.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "io/ConfigCenter.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin {

ReadLines* ReadLines::instance_ = nullptr;

ReadLines* ReadLines::getInstance() {
  if (instance_ == nullptr) {
    instance_ = new ReadLines();
    instance_->load();
  }
  return instance_;
}

void ReadLines::destroyInstance() {
  delete instance_;
  instance_ = nullptr;
}

ReadLines::ReadLines() = default;

bool ReadLines::isRead(int scenarioId, int wordId) const {
  const auto scenario = runs_.find(scenarioId);
  if (scenario == runs_.end()) return false;
  // The run that starts at or before the id, if any.
  auto run = scenario->second.upper_bound(wordId);
  // No run starts at or before the id. Otherwise the run before decides: with runs 1 to 5 and 8 to
  // 9, id 7 lands on 1 to 5 and is unread.
  if (run == scenario->second.begin()) return false;
  --run;
  return wordId <= run->second;
}

bool ReadLines::markRead(int scenarioId, int wordId) {
  // Returning here for a known line avoids writing the settings again each time it is shown.
  if (isRead(scenarioId, wordId)) return false;
  addRun(scenarioId, wordId, wordId);
  ConfigCenter::getInstance()->setReadLines(toText());
  return true;
}

void ReadLines::addRun(int scenarioId, int first, int last) {
  std::map<int, int>& runs = runs_[scenarioId];
  // Every run that overlaps [first, last] or touches it becomes part of it.
  // In 64 bits: the ids next to the run may lie beyond an int's range.
  auto it = runs.upper_bound(first);
  // Adding 4 to the runs 1 to 3 and 5 to 7 first finds 5 to 7, steps back because 3 touches 4,
  // then absorbs both and leaves 1 to 7.
  if (it != runs.begin() && std::prev(it)->second >= static_cast<long long>(first) - 1) --it;
  while (it != runs.end() && it->first <= static_cast<long long>(last) + 1) {
    first = std::min(first, it->first);
    last = std::max(last, it->second);
    it = runs.erase(it);
  }
  runs[first] = last;
}

std::string ReadLines::toText() const {
  tinyxml2::XMLDocument document;
  for (const auto& [scenarioId, runs] : runs_) {
    for (const auto& [first, last] : runs) {
      tinyxml2::XMLElement* element = document.NewElement("read");
      element->SetAttribute("s", scenarioId);
      element->SetAttribute("from", first);
      element->SetAttribute("to", last);
      document.InsertEndChild(element);
    }
  }
  return printXml(document);
}

void ReadLines::load() {
  const std::string text = ConfigCenter::getInstance()->getReadLines();
  if (text.empty()) return;
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    engine::logWarning("ReadLines::load: the stored lines read (\"read_lines\") do not parse; none counts as read");
    return;
  }
  for (const tinyxml2::XMLElement* element = document.FirstChildElement("read"); element != nullptr;
       element = element->NextSiblingElement("read")) {
    int first = 0, last = 0;
    // A run with a missing, non-integer or reversed bound is skipped and the rest still load; a
    // missing scenario id counts as 0.
    if (element->QueryIntAttribute("from", &first) != tinyxml2::XML_SUCCESS ||
        element->QueryIntAttribute("to", &last) != tinyxml2::XML_SUCCESS || first > last)
      continue;
    addRun(element->IntAttribute("s", 0), first, last);
  }
}

}  // namespace ebrin
