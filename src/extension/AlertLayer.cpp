/*
 * Adds touch handling to the modal layer: one switch turns claiming and swallowing on, and a flag
 * decides whether an outside touch closes it.
 */
#include "extension/AlertLayer.h"

#include "engine/input/Touch.h"

namespace ebrin {

AlertLayer* AlertLayer::create() { return engine::createAutoreleased<AlertLayer>(); }

void AlertLayer::allowDismissOnTouchOuterFrame(bool allow) {
  dismissOnTouchOuterFrame = allow;
  if (allow) {
    blockTouches();
  } else {
    setTouchEnabled(false);
  }
}

void AlertLayer::blockTouches() {
  setTouchEnabled(true);
  setSwallowsTouches(true);
}

bool AlertLayer::dismiss() {
  dismiss(true);
  return true;
}

bool AlertLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  // The panel's box is in this layer's coordinates, so the touch is converted to them first.
  if (dismissOnTouchOuterFrame && baseLayer != nullptr &&
      !baseLayer->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
    dismiss(true);
  }
  return true;
}

}  // namespace ebrin
