#pragma once

#include <functional>
#include <string>

#include "engine/core/Layer.h"

namespace ebrin {

// A button of two nodes (normal, pressed) with its own finger tracking: the
// pressed node shows while the finger is on the button, a finger that travels
// more than 20 points gives the tap up, and a tap is reported through the
// handler. It does not swallow touches, so it can live in scrolling content.
// Placed by its lower-left corner; its size is the larger width by the larger
// height of the two nodes.
class TapButton : public engine::Layer {
 public:
  using TapHandler = std::function<void(engine::Touch*, engine::Node*)>;

  // Sprites of the two picture files (used as given); none when one is missing.
  static TapButton* create(const std::string& normal, const std::string& pressed);
  static TapButton* createFromNode(engine::Node* normal, engine::Node* pressed);
  using engine::Layer::init;
  bool init(engine::Node* normal, engine::Node* pressed);

  void press();
  void release();

  void setOnTapHandler(TapHandler handler);
  void removeOnTapHandler();

  engine::Node* getNormalNode() const { return normalNode; }
  engine::Node* getPressedNode() const { return pressedNode; }

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  const char* getKind() const override { return "TapButton"; }

 protected:
  // Called on a completed tap, before the handler.
  virtual void onTap() {}

 private:
  engine::Node* normalNode = nullptr;  // children
  engine::Node* pressedNode = nullptr;
  TapHandler onTapHandler;
  float moved = 0;
  bool tracking = false;
};

}  // namespace ebrin
