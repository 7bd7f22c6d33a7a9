#pragma once

#include "engine/render/MenuItem.h"

namespace engine {
class FiniteTimeAction;
}

namespace ebrin {

// A sequence of `times` pairs of fades, to `opacity` and back to 255, each
// fade lasting duration / (2 × times).
engine::FiniteTimeAction* createBlinkAction(float duration, int times, unsigned char opacity);

// A menu item made of a label over a normal, a selected and a disabled
// picture, which blinks before it acts: released on the item, it blinks for
// 1.6 s and only then calls its callback. The label takes the size of the
// normal picture, so a centred text label sits in the middle of the button.
// The item's opacity cascades to its children.
class TextMenuItem : public engine::MenuItem {
 public:
  enum Tag : int { kNormalTag = 0, kSelectedTag = 1, kDisabledTag = 2, kLabelTag = 3 };

  static TextMenuItem* create(engine::Node* label, const Callback& callback);
  static TextMenuItem* create(engine::Node* label, engine::Node* normal, const Callback& callback);
  static TextMenuItem* create(engine::Node* label, engine::Node* normal, engine::Node* selected,
                              const Callback& callback);
  static TextMenuItem* create(engine::Node* label, engine::Node* normal, engine::Node* selected,
                              engine::Node* disabled, const Callback& callback);
  using engine::MenuItem::init;
  bool init(engine::Node* label, const Callback& callback);

  void setLabel(engine::Node* node);
  void setNormalImage(engine::Node* node);
  void setSelectedImage(engine::Node* node);
  void setDisabledImage(engine::Node* node);
  engine::Node* getLabel() const { return label; }
  engine::Node* getNormalImage() const { return normalImage; }
  engine::Node* getSelectedImage() const { return selectedImage; }
  engine::Node* getDisabledImage() const { return disabledImage; }

  // Blinks, then the engine's own handling (the callback, when enabled).
  void activate() override;
  void selected() override;
  void unselected() override;
  // Under the mouse pointer the item shows its selected picture, the look a
  // press would give, until the pointer leaves it.
  void setHovered(bool hovered) override;
  void setEnabled(bool enabled) override;
  virtual void updateImagesVisibility();

  const char* getKind() const override { return "TextMenuItem"; }

 private:
  // Puts `node` in `slot` as a child with the tag, removing the old one.
  void replaceChild(engine::Node*& slot, engine::Node* node, int z, int tag);

  engine::Node* label = nullptr;  // children
  engine::Node* normalImage = nullptr;
  engine::Node* selectedImage = nullptr;
  engine::Node* disabledImage = nullptr;
};

}  // namespace ebrin
