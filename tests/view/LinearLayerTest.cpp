// The linear layout: sizes and positions of rows and columns, re-layout on
// every kind of addition, and the array form that stops at a non-node.
#include "view/LinearLayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Value.h"
#include "engine/testing/EngineTest.h"

namespace ebrin {
namespace {

using engine::Size;
using engine::Vec2;
using Orientation = LinearLayer::Orientation;

class LinearLayerTest : public engine::testing::EngineTest {
 protected:
  static engine::Node* box(float width, float height) {
    engine::Node* node = engine::Node::create();
    node->setContentSize(Size(width, height));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));  // the layout puts it at (0, 0)
    return node;
  }
};

TEST_F(LinearLayerTest, LinesChildrenUpCentredAcrossAndPackedAlong) {
  struct Case {
    Orientation orientation;
    std::vector<Size> children;
    Size size;
    // Needs one entry per child, in child order: the check loop indexes it by the child's number
    // without a bounds check.
    std::vector<Vec2> positions;
  };
  // Positions are lower-left corners with y pointing up, so a column's first child is highest. In
  // the first case the 10-wide child gets x = (30 − 10) / 2 = 10 and y = 60 − 10 = 50.
  const Case cases[] = {
      {Orientation::Vertical, {{10, 10}, {20, 20}, {30, 30}}, {30, 60}, {{10, 50}, {5, 30}, {0, 0}}},
      {Orientation::Horizontal, {{100, 20}, {50, 40}}, {150, 40}, {{0, 10}, {100, 0}}},
      {Orientation::Vertical, {}, {0, 0}, {}},
      {Orientation::Horizontal, {}, {0, 0}, {}},
  };
  for (const Case& c : cases) {
    std::vector<engine::Node*> nodes;
    for (const Size& size : c.children) nodes.push_back(box(size.width, size.height));
    LinearLayer* layer = LinearLayer::create(nodes, c.orientation);
    // An empty list must still give a layer, of size zero. A null one ends the test here, before
    // it is dereferenced.
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), c.size) << static_cast<int>(c.orientation) << " of " << nodes.size();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      EXPECT_EQ(nodes[i]->getPosition(), c.positions[i]) << "child " << i;
      EXPECT_EQ(nodes[i]->getAnchorPoint(), Vec2(0, 0));
    }
  }
}

TEST_F(LinearLayerTest, EveryFormOfAddingLaysTheChildrenOutAgain) {
  LinearLayer* column = LinearLayer::create({box(10, 10)}, Orientation::Vertical);
  engine::Node* first = column->getChildren().front();
  EXPECT_EQ(first->getPosition(), Vec2(0, 0));
  column->addChild(box(30, 20));
  EXPECT_EQ(column->getContentSize(), Size(30, 30));
  // The wider newcomer re-centres the first child at (30 − 10) / 2 = 10, and its height lifts that
  // child to y = 20.
  EXPECT_EQ(first->getPosition(), Vec2(10, 20));
  column->addChild(box(20, 5), 0);
  column->addChild(box(50, 5), 0, 7);
  // Heights add up to 10 + 20 + 5 + 5 = 40, and the widest child, 50, sets the width.
  EXPECT_EQ(column->getContentSize(), Size(50, 40));
  EXPECT_EQ(first->getPosition(), Vec2(20, 30));
  EXPECT_EQ(column->getChildByTag(7)->getPosition(), Vec2(0, 0));
  // A scaled child takes the room it is drawn in.
  engine::Node* scaled = box(10, 10);
  scaled->setScale(2);
  column->addChild(scaled);
  // At scale 2 the child counts as 20 × 20: the height grows from 40 to 60, and x = (50 − 20) / 2
  // = 15.
  EXPECT_EQ(column->getContentSize(), Size(50, 60));
  EXPECT_EQ(scaled->getPosition(), Vec2(15, 0));
}

TEST_F(LinearLayerTest, AnArrayGivesItsNodesUpToTheFirstOtherObject) {
  engine::Array* array = engine::Array::create();
  array->addObject(box(10, 10));
  array->addObject(box(10, 20));
  array->addObject(engine::Integer::create(3));
  array->addObject(box(10, 40));
  LinearLayer* column = LinearLayer::create(array, Orientation::Vertical);
  // The 40-high box after the integer is left out although it is a node, so the height is 10 + 20
  // = 30.
  EXPECT_EQ(column->getChildrenCount(), 2u);
  EXPECT_EQ(column->getContentSize(), Size(10, 30));
}

}  // namespace
}  // namespace ebrin
