// The collection reader: each input is the collection document, read by the
// timeline and the album. Every point it names is then passed, saved,
// listed and rolled back, and every album picture unlocked, as reading would.
#include <tinyxml2.h>

#include <utility>
#include <vector>

#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/TimeLine.h"
#include "support/FuzzTarget.h"

namespace {

// The (scenario id, word id) of every element of the document that names one, at any depth.
void placesIn(const tinyxml2::XMLElement* element, std::vector<std::pair<int, int>>& out) {
    for (; element != nullptr && out.size() < 64; element = element->NextSiblingElement()) {
        if (element->Attribute("scenario_id") != nullptr) {
            out.emplace_back(element->IntAttribute("scenario_id"), element->IntAttribute("word_id"));
        }
        placesIn(element->FirstChildElement(), out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ebrin;
    const fuzz::Engine& engine = fuzz::Engine::get();
    engine.startWithDocument("common/xml/collection.xml", data, size);

    TimeLine* timeline = TimeLine::getInstance();
    const std::vector<TimelineItem> points = timeline->getPoints();
    std::size_t passed = 0;
    for (const TimelineItem& point : points) {
        if (++passed > 32) break;
        timeline->isTimelinePoint(point.scenarioId, point.wordId);
        timeline->saveNovelScene(point.scenarioId, point.wordId, "<NovelScene scenarioID=\"1\" wordID=\"1\"/>");
        timeline->loadNovelScene(point.scenarioId, point.wordId);
    }
    timeline->getTimeLine();
    if (!points.empty()) timeline->rollBack(points.front().scenarioId, points.front().wordId);

    tinyxml2::XMLDocument document;
    document.Parse(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<int, int>> places;
    placesIn(document.FirstChildElement(), places);
    Album* album = Album::getInstance();
    for (const auto& [scenarioId, wordId] : places) album->unLock(scenarioId, wordId);
    album->getAlbumItems();

    // What was stored reads back at the next start.
    engine.restartCore();
    TimeLine::getInstance()->getTimeLine();
    Album::getInstance()->getAlbumItems();
    return 0;
}
