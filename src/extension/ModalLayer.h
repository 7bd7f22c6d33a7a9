#pragma once

#include <vector>

#include "engine/render/LayerColor.h"

namespace engine {
class Sprite;
}

namespace ebrin {

// The base of every dialog over a running screen: a transparent full-screen
// colour layer holding a centred panel (the base layer) and optional content
// centred on the screen. Shown, everything fades in; dismissed, everything
// fades out and is removed, 0.2 s later, leaving nothing behind.
//
// Fading in brings each node from transparent to the opacity it was given,
// so transparent panels stay transparent. Main thread only; the parent that
// `show` adds it to owns it.
class ModalLayer : public engine::LayerColor {
 public:
  static constexpr float kFadeDuration = 0.2f;
  static constexpr int kZOrder = 100;

  static ModalLayer* create();
  bool init() override;

  virtual void fadeOutAll(const std::vector<engine::Node*>& nodes);
  virtual void fadeInAll(const std::vector<engine::Node*>& nodes);
  // Fades in when animated, scales the base layer by visible width / 1136
  // (when there is one) and adds this layer to `parent` at z-order 100.
  virtual void show(engine::Node* parent, bool animated);
  // Keeps `layer` as the panel, centred, and adds it.
  virtual void setBaseLayer(engine::LayerColor* layer);
  // A transparent panel of the sprite's size with the sprite at its centre.
  virtual void setBaseLayerWithSprite(engine::Sprite* sprite);
  // Keeps `layer` as the content, centred on the screen, and adds it.
  virtual void setCustomLayer(engine::LayerColor* layer);
  // Always animated, whatever the flag. A second call changes nothing.
  virtual void dismiss(bool animated);
  // dismiss(true), for use as a button's callback.
  virtual void dismiss(engine::Ref* sender);

  engine::Vec2 getCenter() const;
  engine::LayerColor* getBaseLayer() const { return baseLayer; }
  engine::LayerColor* getCustomLayer() const { return customLayer; }
  // dismiss() has been called: the layer is fading out.
  bool isDismissing() const { return dismissing; }

  const char* getKind() const override { return "ModalLayer"; }

 protected:
  engine::LayerColor* baseLayer = nullptr;  // children
  engine::LayerColor* customLayer = nullptr;

 private:
  bool dismissing = false;
};

}  // namespace ebrin
