#pragma once

namespace engine {
class Node;
class Touch;
}  // namespace engine

namespace ebrin {

// The hit test of every touch-driven widget: the touch, in the node's own
// coordinates, lies inside (0, 0) to its content size, edges included.
bool isHit(const engine::Node* node, const engine::Touch* touch);

// Whether the node and every ancestor are visible. The engine asks listeners
// regardless of visibility, so widgets that take touches ask this first.
bool isShownOnScreen(const engine::Node* node);

}  // namespace ebrin
