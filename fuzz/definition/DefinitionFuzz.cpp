// The definition reader: each input is the definition document. Every object
// it defines is put on a stage and shown in each of its keys, and every
// action is built on every object, as "layer" and "act" directions would.
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "common/ObjPtr.h"
#include "scene/NovelScene/DefinitionDataManager.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/ObjectLayer.h"
#include "support/FuzzTarget.h"

namespace {

constexpr std::size_t kMostNames = 8;
// Enough for the short fades of a test; a long one is left running.
constexpr int kFramesPerAction = 12;

std::vector<std::string> namesIn(const tinyxml2::XMLElement* group, const char* attribute) {
    std::vector<std::string> names;
    for (const tinyxml2::XMLElement* e = group != nullptr ? group->FirstChildElement() : nullptr;
         e != nullptr && names.size() < kMostNames; e = e->NextSiblingElement()) {
        if (const char* name = e->Attribute(attribute)) names.emplace_back(name);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ebrin;
    const fuzz::Engine& engine = fuzz::Engine::get();
    engine.startWithDocument("common/xml/definition.xml", data, size);

    tinyxml2::XMLDocument document;
    document.Parse(reinterpret_cast<const char*>(data), size);
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    const auto objects = namesIn(root != nullptr ? root->FirstChildElement("objects") : nullptr, "name");
    const auto actions = namesIn(root != nullptr ? root->FirstChildElement("actions") : nullptr, "name");

    ObjPtr<ImageLayer> stage(ImageLayer::create());
    tinyxml2::XMLDocument directions;
    for (const std::string& object : objects) {
        tinyxml2::XMLElement* layer = directions.NewElement("layer");
        layer->SetAttribute("object", object.c_str());
        stage->manipulateLayer(layer);
        if (ObjectLayer* shown = stage->getLayer(object)) {
            for (const auto& [key, paths] : shown->getLayerInfo()) shown->switchTo(key);
        }
    }
    for (const std::string& action : actions) {
        for (const std::string& object : objects) {
            tinyxml2::XMLElement* act = directions.NewElement("act");
            act->SetAttribute("name", action.c_str());
            act->SetAttribute("object", object.c_str());
            if (engine::FiniteTimeAction* built = stage->getAction(act)) stage->getLayer(object)->runAction(built);
            engine.tick(kFramesPerAction);
        }
    }
    stage->removeAllLayers();
    engine.tick();
    return 0;
}
