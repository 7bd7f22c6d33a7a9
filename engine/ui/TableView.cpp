/*
 * Turns the data source's cell sizes into running offsets and keeps cells as children only for the
 * stretch the window covers. reloadData() measures everything into starts_; updateCellsInSight()
 * then maps the scroll offset to an index range, recycles what left it and asks the data source
 * for what is missing. A cell moves between used_, sorted by index, and freed_, from which
 * dequeueCell() hands it back. Touches go through the same offsets to find their cell. Nothing
 * shows until the first reloadData().
 */
#include "engine/ui/TableView.h"

#include <algorithm>

namespace engine {

TableViewCell* TableViewCell::create() { return createAutoreleased<TableViewCell>(); }

bool TableViewCell::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0, 0));
  return true;
}

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
  return createAutoreleased<TableView>(dataSource, viewSize);
}

bool TableView::init() { return init(nullptr, Size(200, 200)); }

bool TableView::init(TableViewDataSource* dataSource, const Size& viewSize) {
  if (!ScrollView::init(viewSize, nullptr)) return false;
  dataSource_ = dataSource;
  ScrollView::setDirection(Direction::Vertical);
  return true;
}

// One object serves both roles: tableDelegate_ gets the cell events, the base class the scroll
// events.
void TableView::setDelegate(TableViewDelegate* delegate) {
  tableDelegate_ = delegate;
  ScrollView::setDelegate(delegate);
}

void TableView::setDirection(Direction direction) {
  ScrollView::setDirection(direction == Direction::Horizontal ? direction : Direction::Vertical);
  // starts_ holds heights or widths depending on the direction, so a change needs a fresh
  // measurement.
  if (loaded_) reloadData();
}

void TableView::setFillOrder(FillOrder order) {
  if (order == fillOrder_) return;
  fillOrder_ = order;
  if (loaded_) reloadData();
}

void TableView::reloadData() {
  // Loops over a copy, because recycle() erases from used_.
  for (auto& cell : std::vector<RefPtr<TableViewCell>>(used_)) recycle(cell.get());
  used_.clear();

  cellCount_ = dataSource_ != nullptr ? dataSource_->numberOfCells(this) : 0;
  // Running sums with one extra entry for the end: sizes 50 and 70 give 0, 50, 120.
  starts_.assign(cellCount_ + 1, 0.0f);
  float crossSize = 0;
  for (std::size_t i = 0; i < cellCount_; ++i) {
    const Size size = dataSource_->cellSize(this, i);
    starts_[i + 1] = starts_[i] + (isVertical() ? size.height : size.width);
    crossSize = std::max(crossSize, isVertical() ? size.width : size.height);
  }
  const float total = starts_[cellCount_];
  const Size& view = getViewSize();
  setContainerSize(isVertical() ? Size(std::max(view.width, crossSize), total)
                                : Size(total, std::max(view.height, crossSize)));

  if (!loaded_) {
    // Set before the offset, so a didScroll() that it causes already fills the window.
    loaded_ = true;
    // The start of the content in sight: its top, or its left.
    setContentOffset(isVertical() ? Vec2(0, getMinContainerOffset().y) : Vec2(0, 0));
  } else {
    setContentOffset(getContentOffset());
  }
  updateCellsInSight();
}

float TableView::fillDistance(const Vec2& p) const {
  if (!isVertical()) return p.x;
  if (fillOrder_ == FillOrder::BottomUp) return p.y;
  // y grows upwards, so a top-down fill measures from the container's top edge: at height 300, y
  // 250 is distance 50.
  return getContainerSize().height - p.y;
}

// Needs at least one cell, else cellCount_ - 1 wraps around; callers return early on an empty
// table. With starts 0, 50, 120, distance 50 gives cell 1, and 120, the very end, is clamped to
// cell 1 too.
std::size_t TableView::indexAtDistance(float distance) const {
  // starts_[i] <= distance < starts_[i + 1]
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), distance);
  const auto index = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - starts_.begin()) - 1));
  return std::min(index, cellCount_ - 1);
}

Vec2 TableView::cellPosition(std::size_t index) const {
  if (!isVertical()) return Vec2(starts_[index], 0);
  if (fillOrder_ == FillOrder::BottomUp) return Vec2(0, starts_[index]);
  // The position is the cell's lower left corner, hence the offset of its end: at height 120, a
  // first cell of 50 sits at y 70.
  return Vec2(0, getContainerSize().height - starts_[index + 1]);
}

// The cell must not be in used_ already, so callers run adopt() first. The index is set before the
// insertion because the binary searches over used_ compare it.
void TableView::placeCell(TableViewCell* cell, std::size_t index) {
  cell->setIdx(index);
  cell->setIgnoreAnchorPointForPosition(false);
  cell->setAnchorPoint(Vec2(0, 0));
  cell->setPosition(cellPosition(index));
  if (cell->getParent() == nullptr) getContainer()->addChild(cell);
  const auto at =
      std::lower_bound(used_.begin(), used_.end(), index,
                       [](const RefPtr<TableViewCell>& c, std::size_t i) { return c->getIdx() < i; });
  used_.insert(at, RefPtr<TableViewCell>(cell));
}

void TableView::recycle(TableViewCell* cell) {
  // Keeps the cell alive while used_ and the parent let go of it.
  RefPtr<TableViewCell> keep(cell);
  // The press ends and the delegate hears of the recycling while the cell still has its index;
  // reset() clears it afterwards.
  if (pressed_ == cell) onPressEnded();
  if (tableDelegate_ != nullptr) tableDelegate_->onCellWillRecycle(this, cell);
  used_.erase(std::remove(used_.begin(), used_.end(), keep), used_.end());
  cell->reset();
  if (cell->getParent() != nullptr) cell->removeFromParentAndCleanup(true);
  freed_.push_back(keep);
}

TableViewCell* TableView::dequeueCell() {
  if (freed_.empty()) return nullptr;
  // Handed out autoreleased, so the caller owns it as it would a new cell.
  RefPtr<TableViewCell> cell = freed_.back();
  freed_.pop_back();
  // This reference outlasts the local one and is given up by the autorelease pool.
  cell->retain();
  cell->autorelease();
  return cell.get();
}

TableViewCell* TableView::cellAtIndex(std::size_t index) const {
  const auto at =
      std::lower_bound(used_.begin(), used_.end(), index,
                       [](const RefPtr<TableViewCell>& c, std::size_t i) { return c->getIdx() < i; });
  return at != used_.end() && (*at)->getIdx() == index ? at->get() : nullptr;
}

std::vector<TableViewCell*> TableView::getCellsInSight() const {
  std::vector<TableViewCell*> cells;
  for (const auto& cell : used_) cells.push_back(cell.get());
  return cells;
}

void TableView::updateCellAtIndex(std::size_t index) {
  if (index >= cellCount_ || dataSource_ == nullptr) return;
  TableViewCell* old = cellAtIndex(index);
  if (old == nullptr) return;
  // Recycled before asking, so that dequeueCell() can offer this same cell for its own
  // replacement.
  recycle(old);
  if (TableViewCell* cell = dataSource_->cellAtIndex(this, index)) {
    adopt(cell);
    placeCell(cell, index);
  }
}

// A data source may hand back a cell it kept instead of dequeuing it: it
// leaves the free list, or the index it showed.
void TableView::adopt(TableViewCell* cell) {
  const RefPtr<TableViewCell> keep(cell);
  used_.erase(std::remove(used_.begin(), used_.end(), keep), used_.end());
  freed_.erase(std::remove(freed_.begin(), freed_.end(), keep), freed_.end());
}

void TableView::updateCellsInSight() {
  if (cellCount_ == 0 || dataSource_ == nullptr) {
    for (auto& cell : std::vector<RefPtr<TableViewCell>>(used_)) recycle(cell.get());
    return;
  }
  // The window in container coordinates, as distances along the fill.
  const Vec2 offset = getContentOffset();
  const Size& view = getViewSize();
  // The offset is where the container lies in the view, so its negative is the window's corner.
  // With a view of 100, a container of 300 and offset -200, y runs from 200 to 300, which top-down
  // is distance 100 to 0; hence the swap below.
  const Vec2 low(-offset.x, -offset.y);
  const Vec2 high(-offset.x + view.width, -offset.y + view.height);
  float from = fillDistance(low);
  float to = fillDistance(high);
  if (from > to) std::swap(from, to);
  const float total = starts_[cellCount_];
  // The window lies wholly before or after the content.
  if (to <= 0 || from >= total) {
    for (auto& cell : std::vector<RefPtr<TableViewCell>>(used_)) recycle(cell.get());
    return;
  }
  const std::size_t first = indexAtDistance(std::max(0.0f, from));
  // A cell that only touches the window's far edge is not in sight.
  std::size_t last = indexAtDistance(std::min(total, to));
  // With cells of 50 and a window from 0 to 100, distance 100 finds cell 2, which starts just
  // there, so cell 1 is the last.
  if (last > first && starts_[last] >= to) --last;

  // Cells that left go first, so the loop below can reuse them.
  for (auto& cell : std::vector<RefPtr<TableViewCell>>(used_)) {
    if (cell->getIdx() < first || cell->getIdx() > last) recycle(cell.get());
  }
  for (std::size_t i = first; i <= last; ++i) {
    if (cellAtIndex(i) != nullptr) continue;
    TableViewCell* cell = dataSource_->cellAtIndex(this, i);
    // An index without a cell stays empty and is asked for again at the next update.
    if (cell == nullptr) continue;
    adopt(cell);
    placeCell(cell, i);
  }
}

void TableView::didScroll() {
  if (loaded_) updateCellsInSight();
  ScrollView::didScroll();
}

TableViewCell* TableView::cellAtLocation(const Vec2& location) const {
  if (cellCount_ == 0) return nullptr;
  const Vec2 inContainer = getContainer()->convertToNodeSpace(convertToWorldSpace(location));
  const float distance = fillDistance(inContainer);
  // indexAtDistance() clamps, so a point outside the content has to be turned away here.
  if (distance < 0 || distance >= starts_[cellCount_]) return nullptr;
  return cellAtIndex(indexAtDistance(distance));
}

void TableView::onPress(const Vec2& location) {
  TableViewCell* cell = cellAtLocation(location);
  if (cell == nullptr) return;
  pressed_ = cell;
  if (tableDelegate_ != nullptr) tableDelegate_->onCellHighlighted(this, cell);
}

void TableView::onPressEnded() {
  if (!pressed_) return;
  // pressed_ is emptied before the delegate is called, so a reload or recycle from inside the
  // callback does not report the same press twice.
  RefPtr<TableViewCell> cell = std::move(pressed_);
  pressed_ = nullptr;
  if (tableDelegate_ != nullptr) tableDelegate_->onCellUnhighlighted(this, cell.get());
}

void TableView::onTap(const Vec2& location) {
  TableViewCell* cell = cellAtLocation(location);
  if (cell != nullptr && tableDelegate_ != nullptr) tableDelegate_->onCellTouched(this, cell);
}

}  // namespace engine
