/*
 * Keeps the enabled and pressed state of menu items, runs their callback, and switches the child
 * pictures that show that state. The picture setters go through replaceImage, which keeps a raw
 * pointer and the child list in step, then refresh visibility. Pressing and releasing switch the
 * pictures directly, while a real change of the enabled flag works visibility out afresh. Creation
 * from files ends in the same initWithNodes as creation from nodes.
 */
#include "engine/render/MenuItem.h"

#include "engine/render/Sprite.h"

namespace engine {

namespace {
// Tags of the pictures inside a MenuItemSprite.
constexpr int kNormalTag = 0x4e4d;
constexpr int kSelectedTag = 0x5345;
constexpr int kDisabledTag = 0x4449;
}  // namespace

MenuItem* MenuItem::create(const Callback& callback) { return createAutoreleased<MenuItem>(callback); }

bool MenuItem::init(const Callback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = callback;
    return true;
}

void MenuItem::activate() {
    if (enabled_ && callback_) {
        // The callback may remove the item (and its menu) from the tree.
        RefPtr<MenuItem> keep(this);
        // The call runs on a copy because the callback may call setCallback on this item, which
        // would otherwise replace the function while it is running.
        Callback callback = callback_;
        callback(this);
    }
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }
void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    return createAutoreleasedWith<MenuItemSprite>(
        [&](MenuItemSprite& item) { return item.initWithNodes(normal, selected, disabled, callback); });
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, const Callback& callback) {
    if (!MenuItem::init(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // Fading the item fades its pictures.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    // Must return early: going on would add a node that is already a child and then remove it,
    // leaving slot pointing at a picture outside the tree.
    if (image == slot) return;
    if (image) {
        addChild(image, 0, tag);
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
    }
    // Old and new picture share a tag at this point, so the removal goes by pointer. A null image
    // just empties the slot.
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, kNormalTag);
    // Taking the normal picture away keeps the last size.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, kDisabledTag);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    // Without a normal picture just the flag changes.
    if (!normal_) return;
    if (disabled_) disabled_->setVisible(false);
    if (selectedImage_) {
        normal_->setVisible(false);
        selectedImage_->setVisible(true);
    } else {
        normal_->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (!normal_) return;
    normal_->setVisible(true);
    if (selectedImage_) selectedImage_->setVisible(false);
    if (disabled_) disabled_->setVisible(false);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // An unchanged value must not refresh the pictures, since that would hide the selected picture
    // while the item is still pressed.
    if (enabled == isEnabled()) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // A disabled item without a disabled picture goes on showing its normal one.
    const bool showDisabled = !isEnabled() && disabled_;
    if (normal_) normal_->setVisible(!showDisabled);
    if (selectedImage_) selectedImage_->setVisible(false);
    if (disabled_) disabled_->setVisible(showDisabled);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const Callback& callback) {
    return createAutoreleasedWith<MenuItemImage>(
        [&](MenuItemImage& item) { return item.initWithFiles(normal, selected, disabled, callback); });
}

bool MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected,
                                  const std::string& disabled, const Callback& callback) {
    Sprite* n = Sprite::create(normal);
    // The normal picture is required because it gives the item its size; a null selected or
    // disabled sprite is passed on and leaves its slot empty.
    if (!n) return false;
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    return initWithNodes(n, s, d, callback);
}

}  // namespace engine
