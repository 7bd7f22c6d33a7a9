#pragma once

namespace engine {
class Node;
class Touch;
struct Vec2;
}  // namespace engine

namespace ebrin {

// The hit test of every touch-driven widget: the touch, in the node's own
// coordinates, lies inside (0, 0) to its content size, edges included.
bool isHit(const engine::Node* node, const engine::Touch* touch);
// The same for a point of the screen.
bool isHit(const engine::Node* node, const engine::Vec2& location);

}  // namespace ebrin
