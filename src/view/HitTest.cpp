/*
 * Decides whether a touch or screen point falls on a node by converting it to the node's own space
 * and testing the unscaled content rectangle there.
 */
#include "view/HitTest.h"

#include "engine/core/Node.h"
#include "engine/input/Touch.h"

namespace ebrin {

bool isHit(const engine::Node* node, const engine::Touch* touch) { return isHit(node, touch->getLocation()); }

bool isHit(const engine::Node* node, const engine::Vec2& location) {
  const engine::Vec2 local = node->convertToNodeSpace(location);
  const engine::Size& size = node->getContentSize();
  return engine::Rect(0, 0, size.width, size.height).containsPoint(local);
}

}  // namespace ebrin
