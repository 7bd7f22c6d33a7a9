/*
 * Lays children out in a row or a column and takes the size of the resulting line. Both create
 * forms end in init, which adds the nodes and lays them out once, while a later addChild goes
 * through the base class and then repeats the whole layout. The layout measures the children anew
 * each time, so a child that is resized or rescaled afterwards needs another relocateChildren.
 */
#include "view/LinearLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Value.h"

namespace ebrin {

namespace {

// A child's extent as laid out: its content scaled as it is drawn.
engine::Size extentOf(const engine::Node* child) {
  // The absolute value keeps a mirrored child, whose scale is negative, from counting as a
  // negative length.
  const engine::Size& size = child->getContentSize();
  return engine::Size(size.width * std::fabs(child->getScaleX()), size.height * std::fabs(child->getScaleY()));
}

}  // namespace

LinearLayer* LinearLayer::create(const std::vector<engine::Node*>& nodes, Orientation orientation) {
  return engine::createAutoreleased<LinearLayer>(nodes, orientation);
}

LinearLayer* LinearLayer::create(const engine::Array* array, Orientation orientation) {
  std::vector<engine::Node*> nodes;
  // A null array gives a layer without children, not a failure.
  if (array != nullptr) {
    for (const engine::RefPtr<engine::Ref>& object : *array) {
      auto* node = dynamic_cast<engine::Node*>(object.get());
      // The cast also gives null for an empty element. The nodes collected before it are still
      // used.
      if (node == nullptr) {
        break;
      }
      nodes.push_back(node);
    }
  }
  return create(nodes, orientation);
}

bool LinearLayer::init(const std::vector<engine::Node*>& nodes, Orientation value) {
  if (!engine::Layer::init()) {
    return false;
  }
  // Must be set before relocateChildren, which picks the axis from it.
  orientation = value;
  // One layout at the end rather than one per child.
  for (engine::Node* node : nodes) {
    engine::Layer::addChild(node);
  }
  relocateChildren();
  return true;
}

void LinearLayer::addChild(engine::Node* child) {
  engine::Layer::addChild(child);
  relocateChildren();
}

void LinearLayer::addChild(engine::Node* child, int localZOrder) {
  engine::Layer::addChild(child, localZOrder);
  relocateChildren();
}

void LinearLayer::addChild(engine::Node* child, int localZOrder, int tag) {
  engine::Layer::addChild(child, localZOrder, tag);
  relocateChildren();
}

engine::Size LinearLayer::maxChildrenSize() const {
  engine::Size most;
  for (const engine::Node* child : getChildren()) {
    const engine::Size size = extentOf(child);
    most.width = std::max(most.width, size.width);
    most.height = std::max(most.height, size.height);
  }
  return most;
}

engine::Size LinearLayer::totalChildrenSize() const {
  engine::Size total;
  for (const engine::Node* child : getChildren()) {
    const engine::Size size = extentOf(child);
    total.width += size.width;
    total.height += size.height;
  }
  return total;
}

void LinearLayer::relocateChildren() {
  // Both measures are taken before any child moves: the total gives the length of the line, the
  // largest child its thickness.
  const engine::Size most = maxChildrenSize();
  const engine::Size total = totalChildrenSize();
  if (orientation == Orientation::Horizontal) {
    setContentSize(engine::Size(total.width, most.height));
    float x = 0;
    for (engine::Node* child : getChildren()) {
      const engine::Size size = extentOf(child);
      child->setAnchorPoint(engine::Vec2(0, 0));
      // In a row 100 high, a child 40 high sits at y = 30, with equal space above and below.
      child->setPosition(engine::Vec2(x, (most.height - size.height) * 0.5f));
      x += size.width;
    }
  } else {
    setContentSize(engine::Size(most.width, total.height));
    // Starts at the top edge and steps down before placing, because a position is a child's lower
    // edge: heights 30 and 20 give y = 20, then 0.
    float y = total.height;
    for (engine::Node* child : getChildren()) {
      const engine::Size size = extentOf(child);
      y -= size.height;
      child->setAnchorPoint(engine::Vec2(0, 0));
      child->setPosition(engine::Vec2((most.width - size.width) * 0.5f, y));
    }
  }
}

}  // namespace ebrin
