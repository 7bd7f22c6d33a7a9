/*
 * Turns the scene registry into a column of buttons and pushes the chosen scene over the menu with
 * a cross-fade.
 */
#include "app/DevMenuScene.h"

#include "app/SceneRegistry.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/TransitionCrossFade.h"

namespace ebrin::app {

using namespace engine;

DevMenuScene* DevMenuScene::create() { return createAutoreleased<DevMenuScene>(); }

bool DevMenuScene::init() {
    std::vector<DevButton> buttons;
    for (const SceneEntry& entry : SceneRegistry::getInstance().entries()) {
        const std::string name = entry.name;
        // The action keeps its own copy of the name, because a tap comes after this loop's
        // variables are gone.
        buttons.push_back({name, entry.caption, name, [this, name] { open(name); }});
    }
    return initPanel("Ebrin — developer menu", "Choose a scene to open", buttons);
}

void DevMenuScene::open(const std::string& name) {
    const SceneEntry* entry = SceneRegistry::getInstance().find(name);
    // An unknown name and a factory that returns null share the failure path below; the status
    // shows the caption if there is one, else the name.
    Scene* scene = entry ? entry->factory() : nullptr;
    if (!scene) {
        log("dev menu: %s could not be opened", name.c_str());
        setStatus((entry ? entry->caption : name) + " could not be opened.");
        return;
    }
    log("dev menu: opening %s", name.c_str());
    Director::getInstance()->pushScene(TransitionCrossFade::create(0.5f, scene));
}

}  // namespace ebrin::app
