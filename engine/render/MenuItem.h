#pragma once
// Items of a Menu. The menu tracks the finger and calls, on the item under
// it: selected() when the finger comes down on (or moves onto) it,
// unselected() when it leaves or lifts, and activate() when it lifts on it.
// activate() calls the item's callback when the item is enabled.
//
// MenuItemSprite shows its normal picture when idle, its selected picture
// while pressed (the normal one when it has none) and its disabled picture
// while disabled. The pictures are children placed at the item's origin; the
// item's size is the normal picture's size. Items are placed by their anchor,
// the centre by default.

#include "engine/core/Node.h"

#include <functional>
#include <string>

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(const Callback& callback = nullptr);
    bool init() override { return init(nullptr); }
    virtual bool init(const Callback& callback);

    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // The mouse pointer is over the item (a menu with hover on says so); the
    // item only shows it when its own kind has a look for it.
    virtual void setHovered(bool hovered) { hovered_ = hovered; }
    bool isHovered() const { return hovered_; }

    void setCallback(const Callback& callback) { callback_ = callback; }

    // The item's rectangle in its parent's coordinates.
    Rect rect() const { return getBoundingBox(); }

    const char* getKind() const override { return "MenuItem"; }

private:
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    bool hovered_ = false;
};

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, const Callback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const Callback& callback) {
        return create(normal, selected, nullptr, callback);
    }
    bool init(const Callback& callback) override { return initWithNodes(nullptr, nullptr, nullptr, callback); }
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    const char* getKind() const override { return "MenuItemSprite"; }

protected:
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image, int tag);

    Node* normal_ = nullptr;         // children; the tree keeps them
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    // Picture files; nullptr when the normal picture cannot be loaded. An
    // empty name leaves that picture out.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, const Callback& callback);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, const Callback& callback) {
        return create(normal, selected, "", callback);
    }
    bool initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled,
                       const Callback& callback);

    const char* getKind() const override { return "MenuItemImage"; }
};

}  // namespace engine
