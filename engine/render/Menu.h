#pragma once
// A layer of menu items that tracks one finger: the item under the finger is
// pressed (selected) while the finger is on it, and activated when the finger
// lifts on it. The menu swallows the touches it claims.
//
// With hover on, the item under the mouse pointer is told so (setHovered)
// while no finger is down: a desktop reader sees what a click would pick.
//
// A menu covers the window and is placed by its origin at the centre of the
// window, so items at (0, 0) sit at the centre of the screen. The align
// helpers stack the items around that origin.

#include "engine/core/Layer.h"
#include "engine/render/MenuItem.h"

#include <initializer_list>
#include <vector>

namespace engine {

class Menu : public Layer {
public:
    static constexpr float kDefaultPadding = 5.f;

    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // One column, centred on the menu's origin, top item first, `padding`
    // points between items (their scaled heights).
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setHoverEnabled(bool enabled);
    bool isHoverEnabled() const { return bool(mouseListener_); }
    // The item the pointer is over, or nullptr.
    MenuItem* getHoveredItem() const { return hovered_.get(); }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    void removeChild(Node* child, bool cleanup = true) override;

    const char* getKind() const override { return "Menu"; }

private:
    MenuItem* itemForTouch(Touch* touch) const;
    MenuItem* itemAt(const Vec2& location) const;
    void hover(MenuItem* item);
    std::vector<MenuItem*> items() const;

    RefPtr<MenuItem> selected_;
    RefPtr<MenuItem> hovered_;
    RefPtr<MouseListener> mouseListener_;
    bool tracking_ = false;
    bool enabled_ = true;
};

}  // namespace engine
