/*
 * Implements a menu button whose label lies over interchangeable pictures and whose action is
 * delayed by a blink. The create overloads build on each other, adding label, normal, selected and
 * disabled picture in that order, and the setters swap children through one shared helper.
 * Pressing, hovering and enabling only toggle the visibility of pictures already attached.
 * Activation runs the blink as an action on the item itself and then passes control to the base
 * class, which handles the callback.
 */
#include "scene/NovelScene/TextMenuItem.h"

#include <vector>

#include "engine/core/Actions.h"
#include "engine/render/Label.h"

namespace ebrin {

engine::FiniteTimeAction* createBlinkAction(float duration, int times, unsigned char opacity) {
  // Each blink is two fades, hence the 2. For 1.6 seconds and 2 blinks a fade lasts 0.4 seconds,
  // and with opacity 64 the sequence runs 64, 255, 64, 255. The count must be above zero, since it
  // is a divisor.
  const float fade = duration / (2.f * static_cast<float>(times));
  std::vector<engine::FiniteTimeAction*> fades;
  for (int i = 0; i < times; ++i) {
    fades.push_back(engine::FadeTo::create(fade, opacity));
    fades.push_back(engine::FadeTo::create(fade, 255));
  }
  return engine::Sequence::create(fades);
}

TextMenuItem* TextMenuItem::create(engine::Node* label, const Callback& callback) {
  return engine::createAutoreleased<TextMenuItem>(label, callback);
}

TextMenuItem* TextMenuItem::create(engine::Node* label, engine::Node* normal, const Callback& callback) {
  TextMenuItem* item = create(label, callback);
  if (item != nullptr) {
    // Set after the label exists, because setNormalImage also resizes the label to fit the
    // picture.
    item->setNormalImage(normal);
  }
  return item;
}

TextMenuItem* TextMenuItem::create(engine::Node* label, engine::Node* normal, engine::Node* selected,
                                   const Callback& callback) {
  TextMenuItem* item = create(label, normal, callback);
  if (item != nullptr) {
    item->setSelectedImage(selected);
  }
  return item;
}

TextMenuItem* TextMenuItem::create(engine::Node* label, engine::Node* normal, engine::Node* selected,
                                   engine::Node* disabled, const Callback& callback) {
  TextMenuItem* item = create(label, normal, selected, callback);
  if (item != nullptr) {
    item->setDisabledImage(disabled);
  }
  return item;
}

bool TextMenuItem::init(engine::Node* labelNode, const Callback& callback) {
  if (!engine::MenuItem::init(callback)) {
    return false;
  }
  // The blink fades the item itself; cascading is what makes the label and pictures fade with it.
  setCascadeOpacityEnabled(true);
  setLabel(labelNode);
  return true;
}

// The slot is a reference to one of the member pointers, so the assignment at the end updates the
// item's own field. A null node just empties the slot. Callers must rule out a node that is
// already in the slot, as it would be added a second time and then removed.
void TextMenuItem::replaceChild(engine::Node*& slot, engine::Node* node, int z, int tag) {
  if (node != nullptr) {
    // Label and pictures all sit with their lower left corner at the item's origin, so they cover
    // one another exactly when their sizes match.
    node->setAnchorPoint(engine::Vec2(0, 0));
    addChild(node, z, tag);
  }
  if (slot != nullptr) {
    removeChild(slot, true);
  }
  slot = node;
}

void TextMenuItem::setLabel(engine::Node* node) {
  if (node == label) {
    return;
  }
  replaceChild(label, node, 1, kLabelTag);
  if (label != nullptr) {
    // Gives an item without pictures a size of its own; a normal picture set later overrides it.
    setContentSize(label->getContentSize());
  }
}

void TextMenuItem::setNormalImage(engine::Node* node) {
  if (node == normalImage) {
    return;
  }
  replaceChild(normalImage, node, 0, kNormalTag);
  if (normalImage != nullptr) {
    const engine::Size size = normalImage->getContentSize();
    setContentSize(size);
    if (label != nullptr) {
      label->setContentSize(size);
      // The label may be any node, but only a text label has dimensions to align its text within;
      // they give centred text the whole button as its box.
      if (auto* text = dynamic_cast<engine::Label*>(label)) {
        text->setDimensions(size.width, size.height);
      }
    }
  }
  updateImagesVisibility();
}

void TextMenuItem::setSelectedImage(engine::Node* node) {
  // The normal picture is refused as the selected one: it is already a child, and one node cannot
  // be both shown and hidden when the look changes.
  if (node == normalImage || node == selectedImage) {
    return;
  }
  replaceChild(selectedImage, node, 0, kSelectedTag);
  updateImagesVisibility();
}

void TextMenuItem::setDisabledImage(engine::Node* node) {
  if (node == normalImage || node == disabledImage) {
    return;
  }
  replaceChild(disabledImage, node, 0, kDisabledTag);
  updateImagesVisibility();
}

void TextMenuItem::activate() {
  // The callback holds a reference to the item, so the item stays alive as long as the action
  // does, even if its menu lets go of it during the blink.
  engine::RefPtr<TextMenuItem> self(this);
  runAction(engine::Sequence::create(
      {createBlinkAction(1.6f, 2, 64), engine::CallFunc::create([self] { self->engine::MenuItem::activate(); })}));
}

void TextMenuItem::selected() {
  engine::MenuItem::selected();
  if (normalImage == nullptr) {
    return;
  }
  if (disabledImage != nullptr) {
    disabledImage->setVisible(false);
  }
  // The normal picture is hidden only when there is a selected one to take its place; otherwise
  // the button would lose its background while pressed.
  if (selectedImage != nullptr) {
    normalImage->setVisible(false);
    selectedImage->setVisible(true);
  } else {
    normalImage->setVisible(true);
  }
}

void TextMenuItem::unselected() {
  engine::MenuItem::unselected();
  if (normalImage == nullptr) {
    return;
  }
  normalImage->setVisible(true);
  if (selectedImage != nullptr) {
    selectedImage->setVisible(false);
  }
  if (disabledImage != nullptr) {
    disabledImage->setVisible(false);
  }
}

void TextMenuItem::setHovered(bool hovered) {
  engine::MenuItem::setHovered(hovered);
  // A finger on the item shows its own look; a disabled item shows no hover.
  if (isSelected() || normalImage == nullptr || selectedImage == nullptr) {
    return;
  }
  if (hovered && isEnabled()) {
    normalImage->setVisible(false);
    selectedImage->setVisible(true);
  } else {
    // Restores the normal or disabled look when the pointer leaves, and also when a disabled item
    // is hovered.
    updateImagesVisibility();
  }
}

void TextMenuItem::setEnabled(bool enabled) {
  // Setting the same state again must not refresh the pictures, as that would hide the selected
  // picture of an item being pressed or hovered.
  if (enabled == isEnabled()) {
    return;
  }
  // The base state changes before the refresh, which reads it through isEnabled().
  engine::MenuItem::setEnabled(enabled);
  updateImagesVisibility();
}

// Sets the resting look, so the selected picture is hidden in every case. A disabled item without
// a disabled picture keeps showing its normal one.
void TextMenuItem::updateImagesVisibility() {
  const bool showDisabled = !isEnabled() && disabledImage != nullptr;
  if (normalImage != nullptr) {
    normalImage->setVisible(!showDisabled);
  }
  if (selectedImage != nullptr) {
    selectedImage->setVisible(false);
  }
  if (disabledImage != nullptr) {
    disabledImage->setVisible(showDisabled);
  }
}

}  // namespace ebrin
