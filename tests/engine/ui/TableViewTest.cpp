/*
 * Checks how a TableView lays out, scrolls, reuses, touches and clips its cells. Rows is both data
 * source and delegate: it hands out cells tagged with their index and counts what the table asks
 * and reports. Tests change the offset or drag, then read the visible tags through bottomToTop. A
 * vertical offset is the height of the content's bottom edge above the window's: 1000 points of
 * rows in a 300 point window run from 300 - 1000 = -700, the top of the content, to 0, its bottom.
 */
#include <gtest/gtest.h>

#include "engine/render/LayerColor.h"
#include "engine/render/SdlRenderer.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/TableView.h"

namespace engine {
namespace {

// Rows of 100 points in a 400 x 300 window at (100, 100) of the scene.
class Rows : public TableViewDataSource, public TableViewDelegate {
 public:
  explicit Rows(std::size_t count) : count(count) {}

  std::size_t numberOfCells(TableView*) override { return count; }
  Size cellSize(TableView*, std::size_t) override { return Size(400, 100); }
  TableViewCell* cellAtIndex(TableView* table, std::size_t index) override {
    // Counts each request, while made counts only the cells created because none was free to
    // reuse. The gap between the two is the reuse.
    ++asked;
    TableViewCell* cell = table->dequeueCell();
    if (cell == nullptr) {
      cell = TableViewCell::create();
      ++made;
    }
    // Set on each request, because a reused cell still carries the tag of its earlier row.
    cell->setTag(static_cast<int>(index));  // what the cell shows
    return cell;
  }
  // Records the index the table keeps for the cell; Rows itself sets only the tag.
  void onCellTouched(TableView*, TableViewCell* cell) override { touched.push_back(cell->getIdx()); }
  void onScrolled(ScrollView*) override { ++scrolled; }

  // Tests may change this at any time, but must call reloadData afterwards for the table to lay
  // itself out anew.
  std::size_t count;
  int asked = 0;
  int made = 0;
  int scrolled = 0;
  std::vector<std::size_t> touched;
};

class TableViewTest : public testing::EngineTest {
 protected:
  TableView* makeTable(Rows& rows, TableView::FillOrder order = TableView::FillOrder::TopDown) {
    Scene* scene = runScene();
    TableView* table = TableView::create(&rows, Size(400, 300));
    table->setFillOrder(order);
    table->setDelegate(&rows);
    table->setPosition(100, 100);
    scene->addChild(table);
    // Comes after the fill order and the delegate, so that the first layout already has both.
    table->reloadData();
    return table;
  }

  // The index shown by each cell in sight, from the bottom of the window up.
  static std::vector<int> bottomToTop(TableView* table) {
    std::vector<std::pair<float, int>> shown;
    for (TableViewCell* cell : table->getCellsInSight()) {
      // Going through world space takes in the container's offset: with ten rows at offset -700,
      // row 0 has its bottom at 900 - 700 = 200 in the window.
      const float bottom = table->convertToNodeSpace(cell->convertToWorldSpace(Vec2())).y;
      // Rows that merely touch an edge are left out: at offset -700 row 3 has its bottom at 600 -
      // 700 = -100 and does not count.
      if (bottom + 100 > 0 && bottom < 300) shown.emplace_back(bottom, cell->getTag());
    }
    // Pairs sort by their first member, the bottom edge, so the order in which the table lists its
    // cells does not matter.
    std::sort(shown.begin(), shown.end());
    std::vector<int> order;
    for (auto& s : shown) order.push_back(s.second);
    return order;
  }
};

TEST_F(TableViewTest, FillsFromTheTopAndOpensAtTheTop) {
  Rows rows(10);
  TableView* table = makeTable(rows);
  EXPECT_EQ(table->getContainerSize(), Size(400, 1000));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
  EXPECT_EQ(table->getMinContainerOffset(), Vec2(0, -700));
  EXPECT_EQ(table->getMaxContainerOffset(), Vec2(0, 0));
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{2, 1, 0}));

  // The largest offset shows the end of the list (the newest lines of a backlog).
  table->setContentOffset(table->getMaxContainerOffset());
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{9, 8, 7}));
}

TEST_F(TableViewTest, FillsFromTheBottom) {
  Rows rows(4);
  TableView* table = makeTable(rows, TableView::FillOrder::BottomUp);
  // Four rows are 400 high, so the table opens at 300 - 400 = -100. Row 0 then lies just below the
  // window.
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{1, 2, 3}));  // opened at the top
  table->setContentOffset(Vec2(0, 0));
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{0, 1, 2}));  // cell 0 at the bottom
}

TEST_F(TableViewTest, ShortContentSitsAtTheTopWhateverTheOffset) {
  Rows rows(2);
  TableView* table = makeTable(rows);
  // Two rows are 200 high; 300 - 200 = 100 puts their top edge at the window's top.
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 100));
  for (const Vec2 asked : {Vec2(0, 0), Vec2(0, -500), Vec2(0, 500)}) {
    table->setContentOffset(asked);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 100));
  }
  drag(Vec2(300, 200), Vec2(300, 350));
  stepSeconds(1.0);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 100));
}

TEST_F(TableViewTest, NoCellsMeansTheDataSourceIsNeverAskedForOne) {
  Rows rows(0);
  TableView* table = makeTable(rows);
  drag(Vec2(300, 150), Vec2(300, 350));
  stepSeconds(0.5);
  EXPECT_EQ(rows.asked, 0);
  EXPECT_TRUE(table->getCellsInSight().empty());
  EXPECT_EQ(table->getNumberOfCells(), 0u);
}

TEST_F(TableViewTest, CellsAreReusedWhileScrolling) {
  Rows rows(100);
  TableView* table = makeTable(rows);
  // Starts at the minimum, 300 - 10000 = -9700. Steps of 37 are shorter than a row, so no row is
  // jumped over.
  for (float y = -9700; y < 0; y += 37) table->setContentOffset(Vec2(0, y));
  // The loop's last offset is -6, so the end itself has to be set separately.
  table->setContentOffset(Vec2(0, 0));
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{99, 98, 97}));
  // A window three rows high that starts in the middle of a row shows parts of four.
  EXPECT_LE(rows.made, 5);  // four rows can be in sight at once
  EXPECT_GT(rows.asked, 90);
  EXPECT_LE(table->getCellsInSight().size(), 4u);
}

TEST_F(TableViewTest, ReloadKeepsTheOffsetInsideTheNewLimits) {
  Rows rows(10);
  TableView* table = makeTable(rows, TableView::FillOrder::BottomUp);
  table->setContentOffset(Vec2(0, 0));
  // The new row joins at the top, far from the offset: the minimum falls from -700 to -800, and
  // offset 0 still shows rows 0 to 2.
  rows.count = 11;  // a comment was posted
  table->reloadData();
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{0, 1, 2}));
  // Three rows fill the window exactly, so 0 is the only offset left.
  rows.count = 3;
  table->reloadData();
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{0, 1, 2}));
}

TEST_F(TableViewTest, ATapTouchesTheCellUnderTheFingerAndADragDoesNot) {
  Rows rows(10);
  makeTable(rows);
  tap(Vec2(300, 350));  // window top 400: row 0 spans 300..400
  tap(Vec2(300, 120));  // row 2
  // Starts on row 2 but moves 100 points, so it scrolls and adds no touch.
  drag(Vec2(300, 150), Vec2(300, 250));
  tap(Vec2(50, 150));  // left of the window: not the table's
  EXPECT_EQ(rows.touched, (std::vector<std::size_t>{0, 2}));
}

TEST_F(TableViewTest, ADragMovesTheContentWhichGlidesOnAndStopsInside) {
  Rows rows(100);
  TableView* table = makeTable(rows);
  const float start = table->getContentOffset().y;
  drag(Vec2(300, 120), Vec2(300, 320), 0.1);  // a quick flick upwards
  const float released = table->getContentOffset().y;
  // While the finger is down the content follows it one to one: 320 - 120 = 200.
  EXPECT_NEAR(released - start, 200, 1);
  stepFrames(10);
  const float gliding = table->getContentOffset().y;
  EXPECT_GT(gliding, released + 50);
  EXPECT_TRUE(table->isMoving());
  // The glide has to end by itself; the checks below need the final offset.
  ASSERT_TRUE(stepUntil([&] { return !table->isMoving(); }));
  EXPECT_GT(table->getContentOffset().y, gliding);
  EXPECT_LE(table->getContentOffset().y, 0);
  EXPECT_GE(table->getContentOffset().y, table->getMinContainerOffset().y);
}

TEST_F(TableViewTest, ContentPulledPastAnEndSpringsBackExactly) {
  Rows rows(10);
  TableView* table = makeTable(rows);         // at the top: the minimum offset
  drag(Vec2(300, 300), Vec2(300, 150), 0.5);  // pull the top down, slowly
  EXPECT_LT(table->getContentOffset().y, -700);
  ASSERT_TRUE(stepUntil([&] { return !table->isMoving(); }));
  // Compared exactly: the spring must land on the limit, not merely near it.
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));

  table->setBounceable(false);
  drag(Vec2(300, 300), Vec2(300, 150), 0.5);
  // Checked with no time for a spring: without bouncing, the drag must not leave the offset past
  // the limit.
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));
}

TEST_F(TableViewTest, AnimatedOffsetReportsEveryFrameAndLandsOnTheTarget) {
  Rows rows(10);
  TableView* table = makeTable(rows);
  // Discards reports from setting the table up, so that only the animation is counted.
  rows.scrolled = 0;
  table->setContentOffset(Vec2(0, -300), true);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -700));  // nothing before the next frame
  stepFrames(3);
  const float between = table->getContentOffset().y;
  EXPECT_GT(between, -700);
  EXPECT_LT(between, -300);
  // Three frames have already run, so a full duration more takes the animation past its end.
  stepSeconds(ScrollView::kAnimationDuration);
  EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));
  EXPECT_FALSE(table->isMoving());
  EXPECT_GE(rows.scrolled, 8);
  // Row 6 has its bottom at 300 - 300 = 0, with rows 5 and 4 above it.
  EXPECT_EQ(bottomToTop(table), (std::vector<int>{6, 5, 4}));
}

TEST_F(TableViewTest, HorizontalTablesFillFromTheLeft) {
  Rows rows(10);  // 400 wide each
  Scene* scene = runScene();
  TableView* table = TableView::create(&rows, Size(400, 300));
  // Set before reloadData, which is why this test does not use makeTable.
  table->setDirection(ScrollView::Direction::Horizontal);
  scene->addChild(table);
  table->reloadData();
  EXPECT_EQ(table->getContainerSize(), Size(4000, 300));
  EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
  // Cell 0 is as wide as the window; cell 1 starts at 400, on the edge, and is not in sight.
  ASSERT_EQ(table->getCellsInSight().size(), 1u);
  EXPECT_EQ(table->getCellsInSight()[0]->getTag(), 0);
  // The far end: 400 - 4000 = -3600.
  table->setContentOffset(Vec2(-3600, 0));
  ASSERT_EQ(table->getCellsInSight().size(), 1u);
  EXPECT_EQ(table->getCellsInSight()[0]->getTag(), 9);
}

// Rows that draw: every cell a red rectangle.
class RedRows : public Rows {
 public:
  using Rows::Rows;
  TableViewCell* cellAtIndex(TableView* table, std::size_t index) override {
    TableViewCell* cell = Rows::cellAtIndex(table, index);
    // A reused cell still has the rectangle of its earlier row; without this, rectangles would
    // pile up.
    cell->removeAllChildren();
    cell->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 400, 100));
    return cell;
  }
};

TEST_F(TableViewTest, CellsShowOnlyInsideTheWindow) {
  RenderOptions options;
  options.headless = true;
  std::string error;
  auto device = SdlRenderer::create(options, &error);
  ASSERT_TRUE(device) << error;
  RedRows rows(10);
  TableView* table = makeTable(rows);
  // In the scene row 0 now spans 350..450, and the window ends at 400.
  table->setContentOffset(Vec2(0, -650));  // row 0 sticks out 50 points above the window
  // Draws a new frame on each call, so a change to the table between two calls shows in the
  // second.
  auto red = [&](int x, int yUp) {
    SurfacePtr frame = device->captureFrame(
        [&] { director()->getRunningScene()->visit(*device, AffineTransform::identity()); });
    // Pixel rows run from the top down while yUp counts from the bottom, so yUp 0 is row h - 1.
    // The pitch is in bytes, hence the step through Uint8 before the 32-bit pixels are indexed by
    // x.
    const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) +
                                                     (frame->h - 1 - yUp) * frame->pitch)[x];
    // The low green rules out white, which has full red as well.
    return ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 50;
  };
  EXPECT_TRUE(red(300, 390));   // inside, near the top edge
  EXPECT_FALSE(red(300, 425));  // row 0's part above the window
  table->setClippingToBounds(false);
  // The same point turns red, so the clipping hid row 0 there and the cell was not simply absent.
  EXPECT_TRUE(red(300, 425));
}

}  // namespace
}  // namespace engine
