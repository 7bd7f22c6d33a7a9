/*
 * Reads the story's marked points from an XML document and keeps at most one saved snapshot for
 * each pair of scenario id and word id. First use parses the points and then loads the stored
 * snapshots; the two collections stay separate and meet only through that id pair. Saving requires
 * a matching point, while lookup and rollback work on the snapshots alone, and the listing joins
 * both. A successful save or a rollback writes the whole map back to the configuration at once, so
 * an instance created after destroyInstance starts again from the stored text.
 */
#include "scene/NovelScene/TimeLine.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "io/ConfigCenter.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin {

namespace {

constexpr const char* kCollectionPath = "xml/collection.xml";
constexpr std::int64_t kNanosecondsPerMinute = 60'000'000'000;

// An unknown name leaves *kind as it was and gives false, which collectPoints takes as the sign to
// search inside the element instead.
bool pointKind(const char* name, TimelineItem::Kind* kind) {
  if (std::strcmp(name, "quelt_chapter") == 0) {
    *kind = TimelineItem::Kind::Chapter;
  } else if (std::strcmp(name, "quelt_share") == 0) {
    *kind = TimelineItem::Kind::Share;
  } else if (std::strcmp(name, "quelt_select") == 0) {
    *kind = TimelineItem::Kind::Select;
  } else {
    return false;
  }
  return true;
}

// Every element in document order; the inside of a point is not searched
// for further points.
void collectPoints(const tinyxml2::XMLNode& parent, std::chrono::system_clock::time_point readAt,
                   std::vector<TimelineItem>* points) {
  for (const tinyxml2::XMLElement* element = parent.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    TimelineItem point;
    if (!pointKind(element->Name(), &point.kind)) {
      collectPoints(*element, readAt, points);
      continue;
    }
    // A missing or non-numeric id becomes 0, and the point is still kept.
    point.scenarioId = element->IntAttribute("scenario_id", 0);
    point.wordId = element->IntAttribute("word_id", 0);
    point.unlockedAt = readAt;
    for (const tinyxml2::XMLElement* image = element->FirstChildElement("image"); image != nullptr;
         image = image->NextSiblingElement("image")) {
      // An image without the attribute adds no layer.
      if (const char* src = image->Attribute("timeline")) {
        point.layers.push_back({TimelineItem::Layer::Type::Image, src});
      }
    }
    points->push_back(std::move(point));
  }
}

std::chrono::system_clock::time_point minutesToTime(int minutes) {
  // A stored minute beyond what the clock counts (some 292 years either side
  // of 1970) stands at that limit.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / kNanosecondsPerMinute;
  // An int can hold 2147483647 minutes but the limit is 153722867; without the clamp the
  // multiplication below could overflow.
  const std::int64_t counted = std::clamp<std::int64_t>(minutes, -kLimit, kLimit);
  return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
      std::chrono::nanoseconds(counted * kNanosecondsPerMinute)));
}

// The division drops the started minute: 119 seconds after the epoch give 1, which minutesToTime
// turns back into 60 seconds.
int timeToMinutes(std::chrono::system_clock::time_point time) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
  return static_cast<int>(nanoseconds.count() / kNanosecondsPerMinute);
}

}  // namespace

TimeLine* TimeLine::instance_ = nullptr;

TimeLine* TimeLine::getInstance() {
  if (instance_ == nullptr) {
    instance_ = new TimeLine();
    instance_->ParseXML(kCollectionPath);
    instance_->load();
  }
  return instance_;
}

void TimeLine::destroyInstance() {
  delete instance_;
  instance_ = nullptr;
}

TimeLine::TimeLine() : clock_([] { return std::chrono::system_clock::now(); }) {}

void TimeLine::ParseXML(const std::string& path) {
  const XmlFile file = readLocalizedXmlFile(path);
  if (!file.error.empty()) {
    engine::logError("Timeline: %s; no timeline points", file.error.c_str());
    return;
  }
  // The clock is read once, so the points of one document share the same read time.
  collectPoints(*file.document, clock_(), &points_);
}

bool TimeLine::isTimelinePoint(int scenarioId, int wordId) const {
  for (const TimelineItem& point : points_) {
    if (point.scenarioId == scenarioId && point.wordId == wordId) return true;
  }
  return false;
}

bool TimeLine::saveNovelScene(int scenarioId, int wordId, const std::string& state) {
  if (!isTimelinePoint(scenarioId, wordId)) return false;
  // A point passed again has its old state and minute replaced. Share points are saved like the
  // others, although getTimeLine leaves them out.
  saved_[{scenarioId, wordId}] = TimelineInfo{state, timeToMinutes(clock_())};
  save();
  return true;
}

std::string TimeLine::loadNovelScene(int scenarioId, int wordId) const {
  const auto found = saved_.find({scenarioId, wordId});
  return found == saved_.end() ? std::string() : found->second.state;
}

// The pair with the largest int sorts at the end of the scenario's words, so upper_bound lands on
// the first later scenario without computing scenarioId + 1, which could overflow. With (1,2),
// (3,5), (3,9) and (4,1) saved, rolling back to 3 erases only (4,1).
void TimeLine::rollBack(int scenarioId, int /*wordId*/) {
  // Every word of the scenario itself stays: only later chapters are forgotten.
  saved_.erase(saved_.upper_bound({scenarioId, std::numeric_limits<int>::max()}), saved_.end());
  save();
}

std::vector<TimelineItem> TimeLine::getTimeLine() const {
  std::vector<TimelineItem> listed;
  for (const TimelineItem& point : points_) {
    if (point.kind == TimelineItem::Kind::Share) continue;
    const auto found = saved_.find({point.scenarioId, point.wordId});
    if (found == saved_.end()) continue;
    // Working on a copy leaves points_ with its read time and without a state.
    TimelineItem item = point;
    item.unlockedAt = minutesToTime(found->second.unlockedAt);
    item.hasState = true;
    listed.push_back(std::move(item));
  }
  return listed;
}

void TimeLine::save() const {
  tinyxml2::XMLDocument document;
  for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) {
    tinyxml2::XMLElement* element = document.NewElement("timeline");
    element->SetAttribute("state", entry->second.state.c_str());
    element->SetAttribute("scenarioID", entry->first.first);
    element->SetAttribute("wordID", entry->first.second);
    element->SetAttribute("unlocked_at", entry->second.unlockedAt);
    // The elements stand side by side with no common root, which is why load walks siblings from
    // the top of the document.
    document.InsertEndChild(element);
  }
  ConfigCenter::getInstance()->setTimeline(printXml(document));
}

void TimeLine::load() {
  const std::string text = ConfigCenter::getInstance()->getTimeline();
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  // tinyxml2 reports an empty text as an error too, so with nothing stored yet saved_ stays as it
  // is.
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return;
  for (const tinyxml2::XMLElement* element = document.FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const char* state = element->Attribute("state");
    // Entries are merged without clearing the map: for a repeated id pair the last one wins. One
    // that matches no point is kept and written back by save, but getTimeLine does not list it.
    saved_[{element->IntAttribute("scenarioID", 0), element->IntAttribute("wordID", 0)}] =
        TimelineInfo{state ? state : "", element->IntAttribute("unlocked_at", 0)};
  }
}

}  // namespace ebrin
