#include "scene/LogScene/LogScene.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "scene/SettingScene/CoveringScreen.h"
#include "scene/SettingScene/SettingTableViewCell.h"
#include "view/Button.h"
#include "view/ListTable.h"
#include "view/ScreenScale.h"

namespace ebrin {

LogScene* LogScene::create() { return engine::createAutoreleased<LogScene>(); }

bool LogScene::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 100), 0, 0)) {
    return false;
  }
  const engine::Size size = engine::Director::getInstance()->getVisibleSize();
  addBackdrop(this);

  // The list ends below the close button (its picture is centred on its
  // origin): scrolled as far as it goes, no line runs under the button.
  Button* closeButton = createCloseButton([this](engine::Ref* sender) { close(sender); });
  if (closeButton == nullptr) {
    return false;
  }
  const float listHeight =
      closeButton->getPositionY() - closeButton->getContentSize().height / 2 * closeButton->getScale();
  tableView = createListTable(this, engine::Size(size.width, listHeight));
  if (tableView == nullptr) {
    return false;
  }
  tableView->setPosition(engine::Vec2(0, 0));
  addChild(tableView);
  tableView->reloadData();

  addChild(closeButton);

  // The reading scene's menu lies below: a touch on the screen is the screen's.
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

LogScene::~LogScene() { detachListTable(tableView); }

void LogScene::onEnter() {
  engine::LayerColor::onEnter();
  tableView->setContentOffset(tableView->getMaxContainerOffset(), false);
}

void LogScene::setHistory(const std::vector<History>& lines) {
  history = lines;
  // A row has the settings screen's height, or more where its speaker and
  // text need it (three lines of text, or two of Japanese, under a speaker):
  // in a row of that height the text box would cut the last line through.
  // A grown row keeps a gap below its text, as the others have, before the next speaker.
  const float height = SettingTableViewCell::cellSize().height;
  const float gap = 10 * height / 128;
  rowHeights.clear();
  for (const History& line : history) {
    const Row row = makeRow(line, 0);
    const float needed = row.speaker->getContentSize().height + row.text->getContentSize().height;
    rowHeights.push_back(needed > height ? needed + gap : height);
  }
  tableView->reloadData();
}

void LogScene::close(engine::Ref*) { closeCoveringScreen(this); }

bool LogScene::dismiss() {
  close(nullptr);
  return true;
}

std::size_t LogScene::numberOfCells(engine::TableView*) { return history.size(); }

engine::Size LogScene::cellSize(engine::TableView*, std::size_t index) {
  return engine::Size(SettingTableViewCell::cellSize().width, rowHeights.at(index));
}

LogScene::Row LogScene::makeRow(const History& line, float height) {
  const float width = engine::Director::getInstance()->getWinSize().width;
  const float s = screenScale();
  Row row;
  row.speaker = engine::Label::createWithSystemFont(line.speaker, "Helvetica", 30 * s);
  row.speaker->setColor(line.color);
  row.speaker->setAnchorPoint(engine::Vec2(0, 1));
  row.speaker->setPosition(engine::Vec2(0.08f * width, height));
  // A height of 0 lets the box grow to the text.
  const float below = height > 0 ? height - row.speaker->getContentSize().height : 0;
  row.text = engine::Label::createWithSystemFont(line.text, "Helvetica", 35 * s,
                                                 engine::Size(width - 0.08f * width - 10, below),
                                                 engine::TextHAlignment::Left);
  row.text->setAnchorPoint(engine::Vec2(0, 0));
  row.text->setPosition(engine::Vec2(0.08f * width, 0));
  return row;
}

engine::TableViewCell* LogScene::cellAtIndex(engine::TableView* table, std::size_t index) {
  const Row row = makeRow(history.at(index), rowHeights.at(index));
  SettingTableViewCell* cell = emptyCell(table);
  cell->addChild(row.speaker);
  cell->addChild(row.text);
  return cell;
}

bool LogScene::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

}  // namespace ebrin
