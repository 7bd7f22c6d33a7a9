// The scenario reader: each input is the scenario document. The cursor walks
// it as advancing would, from (1, 1) and from the first line of every
// scenario: the non-line items run (jumps, scripts), each line's attributes
// and directions are read, each choice's options taken in turn.
#include <tinyxml2.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/StageDirections.h"
#include "scene/NovelScene/XmlText.h"
#include "support/FuzzTarget.h"

namespace {

using ebrin::ScriptDataManager;

constexpr int kStepsPerWalk = 64;

void readLine(tinyxml2::XMLElement* word) {
    ebrin::parseColor(word->Attribute("speaker_color"));
    word->BoolAttribute("fullscreen");
    for (tinyxml2::XMLElement* direction = word->FirstChildElement(); direction != nullptr;
         direction = direction->NextSiblingElement()) {
        for (const char* number : {"x", "y", "z"}) ebrin::finiteFloatAttribute(direction, number, "fuzz");
    }
}

void takeOptions(tinyxml2::XMLElement* select) {
    for (tinyxml2::XMLElement* option = select->FirstChildElement("option"); option != nullptr;
         option = option->NextSiblingElement("option")) {
        if (const char* code = option->Attribute("evaluate")) ebrin::ScenarioLuaEngine::getInstance()->executeString(code, false);
    }
}

// Advances from the cursor as the reading scene does, until the end or a
// place met before.
void walk(ScriptDataManager* script) {
    std::set<std::pair<int, int>> seen;
    for (int step = 0; step < kStepsPerWalk; ++step) {
        script->execNonWordElement();
        if (!seen.emplace(script->getScenarioID(), script->getWordID()).second) return;
        tinyxml2::XMLElement* item = script->getWord();
        if (item == nullptr) return;
        if (std::strcmp(item->Name(), "word") == 0) readLine(item);
        if (std::strcmp(item->Name(), "select") == 0 && !ebrin::SelectLayer::isEmpty(item)) takeOptions(item);
        script->nextWord();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ebrin::fuzz::Engine& engine = ebrin::fuzz::Engine::get();
    engine.startWithDocument("common/xml/scenario.xml", data, size);
    ScriptDataManager* script = ScriptDataManager::getInstance();
    walk(script);
    // Every scenario from its start, as a jump or a restored place would begin it.
    std::vector<int> ids;
    tinyxml2::XMLDocument document;
    document.Parse(reinterpret_cast<const char*>(data), size);
    if (const tinyxml2::XMLElement* root = document.FirstChildElement("scenarios")) {
        for (const tinyxml2::XMLElement* scenario = root->FirstChildElement(); scenario != nullptr && ids.size() < 16;
             scenario = scenario->NextSiblingElement()) {
            ids.push_back(scenario->IntAttribute("id", 0));
        }
    }
    for (int id : ids) {
        script->setCursor(id, 1);
        walk(script);
    }
    engine.tick();  // the comment requests the walks made fail without a server
    return 0;
}
