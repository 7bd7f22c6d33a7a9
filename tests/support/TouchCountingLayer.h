#pragma once
// A window-sized layer that claims every touch reaching it and counts them:
// for tests of what lets touches through to the layers below.

#include "engine/core/Layer.h"

namespace ebrin::testing {

class TouchCountingLayer : public engine::Layer {
 public:
  static TouchCountingLayer* create() { return engine::createAutoreleased<TouchCountingLayer>(); }
  bool init() override {
    if (!engine::Layer::init()) return false;
    setTouchEnabled(true);
    return true;
  }
  bool onTouchBegan(engine::Touch*, engine::Event*) override {
    ++touches;
    return true;
  }
  int touches = 0;
};

}  // namespace ebrin::testing
