#include "app/DevMenuScene.h"

#include "app/SceneRegistry.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Menu.h"
#include "engine/render/TransitionCrossFade.h"

namespace ebrin::app {

using namespace engine;

namespace {

const Color4B kBackground(28, 32, 42, 255);
const Color4B kButton(52, 60, 80, 255);
const Color4B kButtonPressed(86, 116, 170, 255);
const Color3B kText(240, 242, 246);
const Color3B kMuted(150, 158, 176);

// One button face: a coloured panel, the caption on the left and the state on the right.
Node* buttonFace(const SceneEntry& entry, const Color4B& fill, const Size& size) {
    LayerColor* face = LayerColor::create(fill, size.width, size.height);
    Label* caption = Label::createWithSystemFont(entry.caption, "", 30);
    caption->setColor(entry.factory ? kText : kMuted);
    caption->setAnchorPoint(Vec2(0, 0.5f));
    caption->setPosition(Vec2(28, size.height / 2));
    face->addChild(caption);
    Label* state = Label::createWithSystemFont(entry.factory ? entry.name : "not built yet", "", 20);
    state->setColor(kMuted);
    state->setAnchorPoint(Vec2(1, 0.5f));
    state->setPosition(Vec2(size.width - 28, size.height / 2));
    face->addChild(state);
    return face;
}

}  // namespace

DevMenuScene* DevMenuScene::create() { return createAutoreleased<DevMenuScene>(); }

bool DevMenuScene::init() {
    if (!Scene::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(kBackground), -1);

    Label* title = Label::createWithSystemFont("Ebrin — developer menu", "", 44);
    title->setColor(kText);
    title->setPosition(Vec2(win.width / 2, win.height - 70));
    addChild(title);
    Label* subtitle = Label::createWithSystemFont("Choose a scene to open", "", 22);
    subtitle->setColor(kMuted);
    subtitle->setPosition(Vec2(win.width / 2, win.height - 120));
    addChild(subtitle);

    const Size buttonSize(std::min(640.f, win.width - 80), 72);
    Menu* menu = Menu::create();
    for (const SceneEntry& entry : SceneRegistry::getInstance().entries()) {
        const std::string name = entry.name;
        MenuItemSprite* item = MenuItemSprite::create(buttonFace(entry, kButton, buttonSize),
                                                      buttonFace(entry, kButtonPressed, buttonSize),
                                                      [this, name](Ref*) { open(name); });
        item->setName(name);
        menu->addChild(item);
    }
    menu->alignItemsVerticallyWithPadding(14);
    menu->setPositionY(win.height / 2 - 40);
    addChild(menu);

    status_ = Label::createWithSystemFont("", "", 22);
    status_->setColor(Color3B(255, 200, 120));
    status_->setPosition(Vec2(win.width / 2, 48));
    addChild(status_);
    return true;
}

void DevMenuScene::open(const std::string& name) {
    const SceneEntry* entry = SceneRegistry::getInstance().find(name);
    if (!entry || !entry->factory) {
        const std::string caption = entry ? entry->caption : name;
        log("dev menu: %s is not built yet", name.c_str());
        status_->setString(caption + " is not built yet.");
        return;
    }
    log("dev menu: opening %s", name.c_str());
    Scene* scene = entry->factory();
    if (!scene) {
        status_->setString(entry->caption + " could not be opened.");
        return;
    }
    Director::getInstance()->replaceScene(TransitionCrossFade::create(0.5f, scene));
}

}  // namespace ebrin::app
