// The table view layer answers for its table with the two functions it was
// given: cells from the factory, top down, and touched cells reported.
#include "view/M2DTableView.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/EngineTest.h"

namespace {

using engine::Size;
using engine::Vec2;

class M2DTableViewTest : public engine::testing::EngineTest {
 protected:
  M2DTableView* open(unsigned count) {
    engine::Scene* scene = runScene();
    M2DTableView* view = M2DTableView::create(
        Size(700, 300), count, Size(400, 90),
        [this](engine::TableView* table, std::size_t index) {
          made.push_back(index);
          engine::TableViewCell* cell = table->dequeueCell();
          return cell != nullptr ? cell : engine::TableViewCell::create();
        },
        [this](engine::TableView* table, engine::TableViewCell* cell) {
          EXPECT_EQ(table, view_->getTableView());
          touched.push_back(cell->getIdx());
        });
    view_ = view;
    view->setPosition(Vec2(100, 100));
    scene->addChild(view);
    stepFrames(1);
    return view;
  }

  std::vector<std::size_t> made;
  std::vector<std::size_t> touched;
  M2DTableView* view_ = nullptr;
};

TEST_F(M2DTableViewTest, CellsComeFromTheFactoryTopDownAndATouchIsReported) {
  M2DTableView* view = open(5);
  EXPECT_EQ(view->getContentSize(), Size(700, 300));
  engine::TableView* table = view->getTableView();
  EXPECT_EQ(table->getParent(), view);
  EXPECT_EQ(table->getViewSize(), Size(700, 300));
  EXPECT_EQ(made, (std::vector<std::size_t>{0, 1, 2, 3}));  // what fits in 300 points
  EXPECT_EQ(view->cellSize(table, 3), Size(400, 90));
  // Cell 0 at the top: the view's top is at y 400.
  tap(Vec2(300, 395));
  tap(Vec2(300, 300));
  EXPECT_EQ(touched, (std::vector<std::size_t>{0, 1}));
}

TEST_F(M2DTableViewTest, NoCellsNeverAskTheFactory) {
  M2DTableView* view = open(0);
  EXPECT_EQ(view->getTableView()->getNumberOfCells(), 0u);
  EXPECT_TRUE(made.empty());
  tap(Vec2(300, 300));
  EXPECT_TRUE(touched.empty());
}

TEST_F(M2DTableViewTest, ReplacingTheTableViewHoldsTheNewOne) {
  M2DTableView* view = open(2);
  engine::RefPtr<engine::TableView> old = view->getTableView();
  engine::TableView* other = engine::TableView::create(view, Size(10, 10));
  view->setTableView(other);
  EXPECT_EQ(view->getTableView(), other);
  stepFrames(1);  // the pool lets go of `other`: the view's reference keeps it
  EXPECT_EQ(other->referenceCount(), 1u);
  EXPECT_EQ(old->getDataSource(), nullptr);
}

TEST(M2DTableView, ACellFactoryIsRequired) {
  EXPECT_EQ(M2DTableView::create(Size(10, 10), 1, Size(10, 10), nullptr, nullptr), nullptr);
}

}  // namespace
