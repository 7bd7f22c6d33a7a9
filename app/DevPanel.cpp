/*
 * Builds a full-window panel from a list of button descriptions: title and subtitle at the top, a
 * column of buttons around the middle, a status line at the bottom. initPanel has to succeed
 * before setStatus is called, because it creates the label that setStatus writes to. A tap on a
 * button runs the action given in its description.
 */
#include "app/DevPanel.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "engine/render/LayerColor.h"
#include "engine/render/Menu.h"

namespace ebrin::app {

using namespace engine;

namespace {

const Color4B kBackground(28, 32, 42, 255);
const Color4B kButton(52, 60, 80, 255);
const Color4B kButtonPressed(86, 116, 170, 255);
const Color3B kText(240, 242, 246);
const Color3B kMuted(150, 158, 176);

// One button face: a coloured panel, the caption on the left and the detail on the right.
Node* buttonFace(const DevButton& button, const Color4B& fill, const Size& size) {
    LayerColor* face = LayerColor::create(fill, size.width, size.height);
    Label* caption = Label::createWithSystemFont(button.caption, "", 30);
    caption->setColor(kText);
    // Anchored at its left edge, the caption grows rightwards from 28 points in; the detail is
    // anchored at its right edge and grows towards it.
    caption->setAnchorPoint(Vec2(0, 0.5f));
    caption->setPosition(Vec2(28, size.height / 2));
    face->addChild(caption);
    Label* detail = Label::createWithSystemFont(button.detail, "", 20);
    detail->setColor(kMuted);
    detail->setAnchorPoint(Vec2(1, 0.5f));
    detail->setPosition(Vec2(size.width - 28, size.height / 2));
    face->addChild(detail);
    return face;
}

}  // namespace

bool DevPanel::initPanel(const std::string& title, const std::string& subtitle, const std::vector<DevButton>& buttons) {
    if (!Scene::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    // The negative order draws the background before the labels and the menu.
    addChild(LayerColor::create(kBackground), -1);

    Label* heading = Label::createWithSystemFont(title, "", 44);
    heading->setColor(kText);
    heading->setPosition(Vec2(win.width / 2, win.height - 70));
    addChild(heading);
    Label* under = Label::createWithSystemFont(subtitle, "", 22);
    under->setColor(kMuted);
    under->setPosition(Vec2(win.width / 2, win.height - 120));
    addChild(under);

    // A window 800 wide gives buttons of 640; one 600 wide gives 520, which leaves 40 on each
    // side.
    const Size buttonSize(std::min(640.f, win.width - 80), 72);
    Menu* menu = Menu::create();
    for (const DevButton& button : buttons) {
        // The item's callback holds a copy of the action, so the caller's button list may go away
        // once this returns.
        std::function<void()> action = button.action;
        MenuItemSprite* item = MenuItemSprite::create(buttonFace(button, kButton, buttonSize),
                                                      buttonFace(button, kButtonPressed, buttonSize),
                                                      [action](Ref*) { action(); });
        item->setName(button.name);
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

void DevPanel::setStatus(const std::string& text) { status_->setString(text); }

}  // namespace ebrin::app
