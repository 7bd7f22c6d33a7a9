#pragma once
// The scrolling lists of the screens and dialogs over the reading scene (the
// settings, the backlog, the language list): a vertical table view filled
// from the top, whose owner is both its data source and its delegate. Main
// thread; the owner adds the table as its child.

#include "engine/ui/TableView.h"

namespace ebrin {

// None when the table cannot be made.
template <class Owner>
engine::TableView* createListTable(Owner* owner, const engine::Size& size) {
  engine::TableView* table = engine::TableView::create(owner, size);
  if (table != nullptr) {
    table->setDelegate(owner);
    table->setDirection(engine::ScrollView::Direction::Vertical);
    table->setFillOrder(engine::TableView::FillOrder::TopDown);
  }
  return table;
}

// For an owner that goes before its table (a reference may keep the table a
// moment longer): the table asks and tells it nothing more. Nothing for none.
inline void detachListTable(engine::TableView* table) {
  if (table != nullptr) {
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
  }
}

}  // namespace ebrin
