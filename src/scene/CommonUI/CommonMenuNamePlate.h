#pragma once
// The plate at the top of the in-scene menu: the reader's name and jewel
// balance, redrawn whenever either changes ("kUsernameKey" and "kPointKey"
// notifications), also while the menu is open. Main thread; its pictures and
// labels are children; it observes the notifications for as long as it lives.

#include <string>

#include "engine/core/Layer.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

namespace ebrin {

class CommonMenuNamePlate : public engine::Layer {
 public:
  // `width` is the plate's width in the menu's own scale (the menu passes
  // its background picture's width). Throws Exception when a picture is missing.
  static CommonMenuNamePlate* create(engine::Node* parent, float width);
  using engine::Layer::init;
  bool init(engine::Node* parent, float width);
  ~CommonMenuNamePlate() override;

  // Shows the stored name ("???" when none) and balance.
  void updateState();
  void onStateChanged(engine::Ref* object);

  engine::Label* getCoinLabel() const { return coinLabel; }
  engine::Label* getNameLabel() const { return nameLabel; }
  engine::Sprite* getCaption() const { return caption; }
  float getPlateWidth() const { return plateWidth; }

  const char* getKind() const override { return "CommonMenuNamePlate"; }

 private:
  float plateWidth = 0;
  engine::Sprite* caption = nullptr;  // children
  engine::Label* coinLabel = nullptr;
  engine::Label* nameLabel = nullptr;
};

}  // namespace ebrin
