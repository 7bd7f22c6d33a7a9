/*
 * Arranges menu items in a column or row and passes one touch at a time to the item under it. A
 * touch that begins on an item starts tracking, moves shift the selection, and the end activates
 * whatever is selected, while a cancel only unselects it. Hovering is a separate path through a
 * mouse listener and does nothing while a touch is tracked. Both paths find their item with
 * itemAt().
 */
#include "engine/render/Menu.h"

#include "engine/core/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/Touch.h"

namespace engine {

Menu* Menu::create() { return createAutoreleased<Menu>(); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) { return createWithArray(std::vector<MenuItem*>(items)); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return createAutoreleasedWith<Menu>([&](Menu& menu) { return menu.initWithArray(items); });
}

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size window = Director::getInstance()->getWinSize();
    setContentSize(window);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPosition(Vec2(window.width / 2, window.height / 2));
    for (MenuItem* item : items)
        if (item) addChild(item);
    setTouchEnabled(true);
    setSwallowsTouches(true);
    return true;
}

std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) out.push_back(item);
    return out;
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    const std::vector<MenuItem*> list = items();
    // Starting at -padding cancels the one gap too many that the loop adds. Heights 40 and 20 with
    // padding 10 give 70, so y starts at 35 and the items are centred at 15 and -25, filling 35
    // down to -35.
    float height = -padding;
    for (MenuItem* item : list) height += item->getContentSize().height * item->getScaleY() + padding;
    float y = height / 2;
    for (MenuItem* item : list) {
        const float h = item->getContentSize().height * item->getScaleY();
        item->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    const std::vector<MenuItem*> list = items();
    float width = -padding;
    for (MenuItem* item : list) width += item->getContentSize().width * item->getScaleX() + padding;
    // Same scheme from left to right: widths 30 and 50 with padding 10 give 90, so x starts at -45
    // and the items are centred at -30 and 20.
    float x = -width / 2;
    for (MenuItem* item : list) {
        const float w = item->getContentSize().width * item->getScaleX();
        item->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

MenuItem* Menu::itemForTouch(Touch* touch) const { return itemAt(touch->getLocation()); }

MenuItem* Menu::itemAt(const Vec2& location) const {
    const auto& children = getChildren();
    // Front first: the item drawn last is on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items are passed over rather than ending the search, so an item
        // behind them can still be hit.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        if (Rect(0, 0, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::setHoverEnabled(bool enabled) {
    if (enabled == isHoverEnabled()) return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        // This has to happen while hovering is being switched off, or the item would keep its
        // hovered look with no mouse move left to end it.
        hover(nullptr);
        dispatcher->removeMouseListener(mouseListener_.get());
        mouseListener_ = nullptr;
        return;
    }
    mouseListener_ = MouseListener::create();
    mouseListener_->onMouseMoved = [this](const Vec2& location, Event*) {
        if (tracking_) return;  // the finger's item shows its own look
        hover(enabled_ && isVisibleOnStage() ? itemAt(location) : nullptr);
    };
    dispatcher->addMouseListener(mouseListener_.get(), this);
}

void Menu::hover(MenuItem* item) {
    if (item == hovered_.get()) return;
    if (hovered_) hovered_->setHovered(false);
    hovered_ = item;
    if (item) item->setHovered(true);
    Director::markFrameDirty();
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A hidden menu, or one inside a hidden layer, takes no touches.
    if (tracking_ || !enabled_ || !isVisibleOnStage()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    selected_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!tracking_) return;
    MenuItem* item = itemForTouch(touch);
    // The item is null when the finger slides off; tracking goes on, so sliding back onto an item
    // selects it again.
    if (item == selected_.get()) return;
    if (selected_) selected_->unselected();
    selected_ = item;
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    // The local reference keeps the item alive while activate() runs, even if that removes it from
    // the menu. The touch state is reset first, so a callback that removes the item or takes the
    // menu off the stage finds no touch in progress. No member is used after activate().
    RefPtr<MenuItem> item = selected_;
    selected_ = nullptr;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    if (selected_) selected_->unselected();
    selected_ = nullptr;
}

void Menu::onExit() {
    // onTouchCancelled() does not look at its arguments, so null is fine here.
    if (tracking_) onTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Removing the selected item ends the touch: with tracking_ off, the later move and end events
    // return early and nothing is activated.
    if (child && child == selected_.get()) {
        selected_ = nullptr;
        tracking_ = false;
    }
    if (child && child == hovered_.get()) hovered_ = nullptr;
    Layer::removeChild(child, cleanup);
}

}  // namespace engine
