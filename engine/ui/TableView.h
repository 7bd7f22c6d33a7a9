#pragma once

#include <cstddef>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {

class TableView;

// One row (or column) of a table view. Cells are reused: one that scrolls out
// of sight goes to the table's free list and comes back from dequeueCell().
class TableViewCell : public Node {
 public:
  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

  static TableViewCell* create();
  bool init() override;

  std::size_t getIdx() const { return index_; }
  void setIdx(std::size_t index) { index_ = index; }
  // Called when the cell goes to the free list. Its children stay: whoever
  // reuses a cell empties or updates it.
  virtual void reset() { index_ = kNoIndex; }

  const char* getKind() const override { return "TableViewCell"; }

 private:
  std::size_t index_ = kNoIndex;
};

// What a table view shows. The data source outlives the table, or clears itself.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual std::size_t numberOfCells(TableView* table) = 0;
  virtual Size cellSize(TableView* table, std::size_t index) = 0;
  // A cell from table->dequeueCell() or a new one; the table places it.
  virtual TableViewCell* cellAtIndex(TableView* table, std::size_t index) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  // A tap that did not drag, on a cell.
  virtual void onCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
  // A finger rests on the cell (and may still tap it), and no longer does.
  virtual void onCellHighlighted(TableView* /*table*/, TableViewCell* /*cell*/) {}
  virtual void onCellUnhighlighted(TableView* /*table*/, TableViewCell* /*cell*/) {}
  virtual void onCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

// A scrolling list of cells of data-source sizes, along one direction. Only
// the cells in sight exist as children; the rest are asked for when they
// come into sight. Vertical tables fill from the top (cell 0 at the top) or
// from the bottom; horizontal ones from the left.
//
// The first load shows the start of the content: the top for a vertical
// table, the left for a horizontal one. Later loads keep the offset (brought
// inside the new limits).
class TableView : public ScrollView {
 public:
  enum class FillOrder { TopDown, BottomUp };

  static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);
  bool init() override;
  bool init(TableViewDataSource* dataSource, const Size& viewSize);

  void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
  TableViewDataSource* getDataSource() const { return dataSource_; }
  // Also the scroll delegate.
  void setDelegate(TableViewDelegate* delegate);
  TableViewDelegate* getDelegate() const { return tableDelegate_; }

  // Horizontal or vertical; Both is taken as vertical.
  void setDirection(Direction direction) override;
  void setFillOrder(FillOrder order);
  FillOrder getFillOrder() const { return fillOrder_; }

  // Asks the data source again for everything.
  void reloadData();
  // Asks the data source again for one cell, when it is in sight.
  void updateCellAtIndex(std::size_t index);
  // A cell from the free list, or nullptr when there is none.
  TableViewCell* dequeueCell();
  // The cell in sight for `index`, or nullptr.
  TableViewCell* cellAtIndex(std::size_t index) const;
  std::size_t getNumberOfCells() const { return cellCount_; }
  // The cells in sight, by index.
  std::vector<TableViewCell*> getCellsInSight() const;

  const char* getKind() const override { return "TableView"; }

 protected:
  void didScroll() override;
  void onTap(const Vec2& location) override;
  void onPress(const Vec2& location) override;
  void onPressEnded() override;

 private:
  bool isVertical() const { return getDirection() != Direction::Horizontal; }
  // Distance along the fill direction of a point in container coordinates.
  float fillDistance(const Vec2& containerPoint) const;
  std::size_t indexAtDistance(float distance) const;
  TableViewCell* cellAtLocation(const Vec2& location) const;
  Vec2 cellPosition(std::size_t index) const;
  void placeCell(TableViewCell* cell, std::size_t index);
  void recycle(TableViewCell* cell);
  void adopt(TableViewCell* cell);
  void updateCellsInSight();

  TableViewDataSource* dataSource_ = nullptr;
  TableViewDelegate* tableDelegate_ = nullptr;
  FillOrder fillOrder_ = FillOrder::TopDown;
  bool loaded_ = false;

  std::size_t cellCount_ = 0;
  std::vector<float> starts_;                 // cellCount_ + 1 running offsets along the fill
  std::vector<RefPtr<TableViewCell>> used_;   // in sight, sorted by index
  std::vector<RefPtr<TableViewCell>> freed_;  // waiting for reuse
  RefPtr<TableViewCell> pressed_;
};

}  // namespace engine
