#pragma once
// A window onto a tall content node that the reader drags vertically. After
// the finger lifts the content glides on with friction and springs back when
// it was pulled beyond its top or bottom; content shorter than the screen
// stays top-aligned. The glide advances once per drawn frame and keeps the
// frame dirty until it rests. Main thread; the content is a child (retained).

#include "engine/core/Layer.h"
#include "view/Force.h"
#include "view/Intertia.h"

namespace ebrin {

class VerticalScrollLayer : public engine::Layer {
 public:
  static VerticalScrollLayer* create(engine::Node* content);
  using engine::Layer::init;
  // Shows the top of the content at the top of the screen; the layer is as
  // wide as the content and as tall as the screen.
  bool init(engine::Node* content);

  // Places the content's lower edge at `y` above the visible origin.
  void moveAbs(float y);
  void moveDelta(float dy);

  float getOffset() const { return offset; }
  const Intertia& getInertia() const { return inertia; }
  bool isDragging() const { return dragging; }
  engine::Node* getContent() const { return content; }
  // The lowest offset (the content's top at the top of the screen) and the
  // highest (its bottom at the bottom, or the lowest again for short content).
  float lowestOffset() const;
  float highestOffset() const;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  void draw(engine::Renderer& renderer, const engine::AffineTransform& world, uint8_t opacity,
            const engine::Color3B& color) override;

  const char* getKind() const override { return "VerticalScrollLayer"; }

 private:
  // One frame of glide and spring-back.
  void glide();

  engine::Node* content = nullptr;  // child
  float offset = 0;
  bool dragging = false;
  Intertia inertia;
  Friction friction{0.05f};
};

}  // namespace ebrin
