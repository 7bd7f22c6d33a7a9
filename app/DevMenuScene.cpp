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
        buttons.push_back({name, entry.caption, entry.factory ? name : "not built yet", [this, name] { open(name); },
                           entry.factory != nullptr});
    }
    return initPanel("Ebrin — developer menu", "Choose a scene to open", buttons);
}

void DevMenuScene::open(const std::string& name) {
    const SceneEntry* entry = SceneRegistry::getInstance().find(name);
    if (!entry || !entry->factory) {
        const std::string caption = entry ? entry->caption : name;
        log("dev menu: %s is not built yet", name.c_str());
        setStatus(caption + " is not built yet.");
        return;
    }
    log("dev menu: opening %s", name.c_str());
    Scene* scene = entry->factory();
    if (!scene) {
        setStatus(entry->caption + " could not be opened.");
        return;
    }
    Director::getInstance()->replaceScene(TransitionCrossFade::create(0.5f, scene));
}

}  // namespace ebrin::app
