#pragma once

#include "engine/ui/TableView.h"

namespace ebrin {

// The row of the settings screen and of the backlog: a plain table cell
// whose owner fills it. Every row has the same size, cellSize(). Main
// thread only; the table view owns its cells.
class SettingTableViewCell : public engine::TableViewCell {
 public:
  static SettingTableViewCell* create();

  // The visible width W by W / 1136 × 128.
  static engine::Size cellSize();

  const char* getKind() const override { return "SettingTableViewCell"; }
};

}  // namespace ebrin
