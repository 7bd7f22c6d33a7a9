/*
 * Keeps a cell count, one cell size and two functions, and answers the table's questions from
 * them. The table calls back into this layer as its data source and delegate, so the link is cut
 * whenever the layer lets a table go.
 */
#include "view/M2DTableView.h"

#include <utility>

#include "view/ListTable.h"
#include "view/NeverEmpty.h"

M2DTableView* M2DTableView::create(const engine::Size& viewSize, unsigned cellCount, const engine::Size& cellSize,
                                   CellFactory cellFactory, CellTouched onCellTouched) {
  return engine::createAutoreleasedWith<M2DTableView>([&](M2DTableView& view) {
    return view.init(viewSize, cellCount, cellSize, std::move(cellFactory), std::move(onCellTouched));
  });
}

bool M2DTableView::init(const engine::Size& viewSize, unsigned count, const engine::Size& size, CellFactory factory,
                        CellTouched touched) {
  // A missing factory is refused here because cellAtIndex calls it unchecked; a missing touch
  // function is merely replaced by one that does nothing.
  if (!factory || !engine::Layer::init()) {
    return false;
  }
  setContentSize(viewSize);
  // These answers are stored before the table is made, since it may ask for them once it has this
  // layer as its source.
  cellCount = count;
  cellSize_ = size;
  cellFactory = std::move(factory);
  onCellTouched_ = ebrin::neverEmpty(std::move(touched));
  engine::TableView* table = ebrin::createListTable(this, viewSize);
  if (table == nullptr) {
    return false;
  }
  setTableView(table);
  addChild(table);
  table->reloadData();
  return true;
}

M2DTableView::~M2DTableView() { ebrin::detachListTable(tableView.get()); }

void M2DTableView::setTableView(engine::TableView* view) {
  // Setting the same table again must not detach it, or it would lose its source while still in
  // use.
  if (tableView.get() != view) {
    ebrin::detachListTable(tableView.get());
  }
  tableView = view;
}

void M2DTableView::onCellTouched(engine::TableView* table, engine::TableViewCell* cell) { onCellTouched_(table, cell); }

engine::Size M2DTableView::cellSize(engine::TableView*, std::size_t) { return cellSize_; }

engine::TableViewCell* M2DTableView::cellAtIndex(engine::TableView* table, std::size_t index) {
  return cellFactory(table, index);
}

std::size_t M2DTableView::numberOfCells(engine::TableView*) { return cellCount; }
