#pragma once
// A panel that slides in from the left edge of the screen, with a handle (a
// tab) attached to its right edge. The reader drags the handle or taps it;
// on release the panel snaps open or closed, covering a fifth of the
// remaining distance per drawn frame (rounded up to whole points), and keeps
// the frame dirty until it rests. While it is out, the panel claims every
// touch, so nothing below it takes one. Main thread; the panel and the
// handle are children (retained).

#include <functional>

#include "engine/core/Layer.h"

namespace ebrin {

class Slider : public engine::Layer {
 public:
  enum class Motion : int { Close = 0, Open = 1, Idle = 2 };
  using Handler = std::function<void()>;

  // `handleYRatio` places the handle's top at that fraction of the visible
  // height; `secondRatio` is accepted for callers that pass it and changes nothing.
  static Slider* create(engine::Node* panel, engine::Node* handle, float handleYRatio, float secondRatio);
  using engine::Layer::init;
  bool init(engine::Node* panel, engine::Node* handle, float handleYRatio, float secondRatio);

  // How far the panel is out: 0 closed, the panel's width fully open.
  void moveAbs(float x);
  void moveDelta(float dx);
  float nowXPercent() const;
  float getOffset() const { return offset; }

  // Starts an animation (it runs from the drawing step).
  void moveTo(Motion target);
  void ensureOpened() { moveTo(Motion::Open); }
  void ensureClosed() { moveTo(Motion::Close); }
  Motion getMotion() const { return motion; }
  bool isHidden() const { return hidden; }

  // The panel starts to come out (the handle was touched) / has closed completely.
  void onAppear();
  void onHidden();
  void setOnAppearHandler(Handler handler);
  void removeOnAppearHandler();
  void setOnHiddenHandler(Handler handler);
  void removeOnHiddenHandler();

  engine::Node* getPanelNode() const { return panelNode; }
  engine::Node* getHandleNode() const { return handleNode; }

  // Whether a touch beginning at this point of the screen is the slider's:
  // one on the handle, or any while the panel is out.
  bool claimsTouchAt(const engine::Vec2& location) const;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  void draw(engine::Renderer& renderer, const engine::AffineTransform& world, uint8_t opacity,
            const engine::Color3B& color) override;

  const char* getKind() const override { return "Slider"; }

 private:
  float panelWidth() const;
  // One frame of the running animation.
  void animate();

  engine::Node* panelNode = nullptr;  // children
  engine::Node* handleNode = nullptr;
  float offset = 0;
  float handleYRatio = 0;
  bool dragging = false;
  float moved = 0;
  bool hidden = true;
  Motion motion = Motion::Idle;
  Handler onAppearHandler;
  Handler onHiddenHandler;
};

}  // namespace ebrin
