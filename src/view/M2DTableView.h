#pragma once

#include <cstddef>
#include <functional>

#include "engine/core/Layer.h"
#include "engine/ui/TableView.h"

// A layer that owns a vertical table view (filled from the top) and answers
// for it with two functions given at creation: one that makes (or reuses,
// through the table's dequeueCell) the cell of an index, and one told of a
// touched cell. Every cell has the same size. Scrolls and zooms are ignored.
//
// The layer's content size is the view size. It holds a reference to its
// table view; the table may not outlive the layer's answers, so the layer
// detaches itself from it on destruction. Main thread only.
class M2DTableView : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
 public:
  using CellFactory = std::function<engine::TableViewCell*(engine::TableView* table, std::size_t index)>;
  using CellTouched = std::function<void(engine::TableView* table, engine::TableViewCell* cell)>;

  // None without a cell factory.
  static M2DTableView* create(const engine::Size& viewSize, unsigned cellCount, const engine::Size& cellSize,
                              CellFactory cellFactory, CellTouched onCellTouched);
  bool init(const engine::Size& viewSize, unsigned cellCount, const engine::Size& cellSize, CellFactory cellFactory,
            CellTouched onCellTouched);
  ~M2DTableView() override;

  virtual engine::TableView* getTableView() const { return tableView.get(); }
  // Holds the new table and lets the old one go.
  virtual void setTableView(engine::TableView* view);

  void onCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
  engine::Size cellSize(engine::TableView* table, std::size_t index) override;
  engine::TableViewCell* cellAtIndex(engine::TableView* table, std::size_t index) override;
  std::size_t numberOfCells(engine::TableView* table) override;

  const char* getKind() const override { return "M2DTableView"; }

 private:
  engine::RefPtr<engine::TableView> tableView;
  unsigned cellCount = 0;
  engine::Size cellSize_;
  CellFactory cellFactory;
  CellTouched onCellTouched_;
};
