/*
 * Places a dialog's panel and content and runs the fades that open and close it. An animated show
 * walks the children present at that moment, so they must be added before it to take part. Closing
 * walks the tree again, giving each node a fade followed by its own removal, and ends with the
 * layer itself. The dismissing flag is never cleared, so a layer serves for one closing.
 */
#include "extension/ModalLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/render/Sprite.h"
#include "view/ScreenScale.h"

namespace ebrin {

namespace {

// Removes the node's children and then the node itself, with its actions.
engine::CallFuncN* removal() {
  return engine::CallFuncN::create([](engine::Node* node) {
    node->removeAllChildrenWithCleanup(true);
    node->removeFromParentAndCleanup(true);
  });
}

void fadeIn(engine::Node* node) {
  // The node must already have its final opacity here, since that value becomes the goal: a panel
  // at 0 stays at 0, a dim of 200 climbs back to 200.
  const uint8_t opacity = node->getOpacity();
  node->setOpacity(0);
  node->runAction(engine::FadeTo::create(ModalLayer::kFadeDuration, opacity));
}

void fadeOut(engine::Node* node) {
  node->runAction(engine::Sequence::create({engine::FadeOut::create(ModalLayer::kFadeDuration), removal()}));
}

}  // namespace

ModalLayer* ModalLayer::create() { return engine::createAutoreleased<ModalLayer>(); }

bool ModalLayer::init() {
  const engine::Size size = engine::Director::getInstance()->getVisibleSize();
  return engine::LayerColor::init(engine::Color4B(0, 0, 0, 0), size.width, size.height);
}

// Goes down the whole tree, parent before children. A null entry ends its list, so the nodes after
// it are left alone.
void ModalLayer::fadeOutAll(const std::vector<engine::Node*>& nodes) {
  for (engine::Node* node : nodes) {
    if (node == nullptr) {
      break;
    }
    fadeOut(node);
    // A copy: the list of children is not to change under the walk.
    fadeOutAll(std::vector<engine::Node*>(node->getChildren()));
  }
}

void ModalLayer::fadeInAll(const std::vector<engine::Node*>& nodes) {
  for (engine::Node* node : nodes) {
    if (node == nullptr) {
      break;
    }
    fadeIn(node);
    fadeInAll(std::vector<engine::Node*>(node->getChildren()));
  }
}

void ModalLayer::show(engine::Node* parent, bool animated) {
  if (animated) {
    fadeInAll(std::vector<engine::Node*>(getChildren()));
    fadeIn(this);
  }
  if (baseLayer != nullptr) {
    // Replaces any scale the panel was given before; the custom layer is not scaled.
    baseLayer->setScale(screenScale());
  }
  parent->addChild(this, kZOrder);
}

void ModalLayer::setBaseLayer(engine::LayerColor* layer) {
  baseLayer = layer;
  const engine::Size& own = getContentSize();
  const engine::Size& size = layer->getContentSize();
  // The panel is placed by its lower left corner: 400 wide in a layer 1136 wide, it starts at x =
  // 368. The layer's own size must be set, so init comes first.
  layer->setPosition(engine::Vec2(own.width / 2 - size.width / 2, own.height / 2 - size.height / 2));
  addChild(layer);
}

void ModalLayer::setBaseLayerWithSprite(engine::Sprite* sprite) {
  const engine::Size& size = sprite->getContentSize();
  engine::LayerColor* panel = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), size.width, size.height);
  sprite->setPosition(engine::Vec2(size.width / 2, size.height / 2));
  panel->addChild(sprite);
  setBaseLayer(panel);
}

void ModalLayer::setCustomLayer(engine::LayerColor* layer) {
  customLayer = layer;
  layer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // Layers are otherwise placed by their origin: the content is to be centred.
  layer->setIgnoreAnchorPointForPosition(false);
  layer->setPosition(getCenter());
  addChild(layer);
}

void ModalLayer::dismiss(bool) {
  // A second run would queue another set of fades and removals on the same nodes.
  if (dismissing) {
    return;
  }
  dismissing = true;
  fadeOutAll(std::vector<engine::Node*>(getChildren()));
  runAction(engine::Sequence::create({engine::FadeOut::create(kFadeDuration), removal()}));
}

void ModalLayer::dismiss(engine::Ref*) { dismiss(true); }

engine::Vec2 ModalLayer::getCenter() const {
  return engine::Vec2(getContentSize().width / 2, getContentSize().height / 2);
}

}  // namespace ebrin
