#pragma once

#include <string>
#include <vector>

#include "engine/render/LayerColor.h"
#include "engine/ui/TableView.h"
#include "view/Dismissable.h"

namespace engine {
class Label;
}

namespace ebrin {

// The backlog: the last lines the reading scene showed (at most 10, oldest
// first), read again in a scrolling list over the reading scene, with a
// close button. The reading scene freezes itself, creates the screen, hands
// it a copy of its history and adds it at z-order 100; closing unfreezes the
// scene and removes the screen. It opens scrolled to the end, where the
// newest line is; the list ends below the close button in the top-right
// corner. A row is as high as a row of the settings screen, or as its line
// needs. While open it swallows the touches that reach it.
//
// Main thread only. The reading scene owns the screen as its child; the
// screen owns its copy of the history and its table view (a child).
class LogScene : public engine::LayerColor,
                 public engine::TableViewDataSource,
                 public engine::TableViewDelegate,
                 public Dismissable {
 public:
  // One shown line: the speaker's colour, and the speaker and text with the
  // reader's name substituted.
  struct History {
    engine::Color3B color;
    std::string speaker;
    std::string text;
  };

  static LogScene* create();
  bool init() override;
  ~LogScene() override;
  void onEnter() override;

  // Copies the lines and reloads the list.
  void setHistory(const std::vector<History>& lines);
  const std::vector<History>& getHistory() const { return history; }
  engine::TableView* getTableView() const { return tableView; }

  // The close button's callback: the reading scene below resumes, and the screen goes.
  void close(engine::Ref* sender);
  // Escape (or Back): as the close button.
  bool dismiss() override;

  std::size_t numberOfCells(engine::TableView* table) override;
  engine::Size cellSize(engine::TableView* table, std::size_t index) override;
  engine::TableViewCell* cellAtIndex(engine::TableView* table, std::size_t index) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  const char* getKind() const override { return "LogScene"; }

 private:
  // The two labels of a line's row, laid out for a row `height` high (0: as
  // high as the text needs); autoreleased until a cell takes them.
  struct Row {
    engine::Label* speaker = nullptr;
    engine::Label* text = nullptr;
  };
  static Row makeRow(const History& line, float height);

  std::vector<History> history;
  std::vector<float> rowHeights;  // one per line of `history`
  engine::TableView* tableView = nullptr;  // child
};

}  // namespace ebrin
