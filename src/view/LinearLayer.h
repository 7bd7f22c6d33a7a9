#pragma once
// A layer that lines its children up in a column (first child at the top)
// or a row (first child at the left), centred across the line and packed
// without gaps along it, and sizes itself to them. Adding a child in any
// form lays them out again. Main thread; it retains its children like any
// node.

#include <vector>

#include "engine/core/Layer.h"

namespace engine {
class Array;
}

namespace ebrin {

class LinearLayer : public engine::Layer {
 public:
  enum class Orientation : int { Vertical = 0, Horizontal = 1 };

  static LinearLayer* create(const std::vector<engine::Node*>& nodes, Orientation orientation);
  // The elements of the array in order, up to the first one that is not a node.
  static LinearLayer* create(const engine::Array* array, Orientation orientation);
  using engine::Layer::init;
  bool init(const std::vector<engine::Node*>& nodes, Orientation orientation);

  void addChild(engine::Node* child) override;
  void addChild(engine::Node* child, int localZOrder) override;
  void addChild(engine::Node* child, int localZOrder, int tag) override;

  // The widest child's width by the tallest child's height (0 by 0 without children).
  engine::Size maxChildrenSize() const;
  // The sum of the children's widths by the sum of their heights.
  engine::Size totalChildrenSize() const;
  // Anchors every child at its lower-left corner and places it; the layer
  // takes the size of the line.
  void relocateChildren();

  Orientation getOrientation() const { return orientation; }

  const char* getKind() const override { return "LinearLayer"; }

 private:
  Orientation orientation = Orientation::Vertical;
};

}  // namespace ebrin
