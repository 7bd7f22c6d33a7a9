#include "scene/LogScene/LogScene.h"

#include "engine/core/Director.h"
#include "engine/render/Label.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/SettingScene/CoveringScreen.h"
#include "scene/SettingScene/SettingTableViewCell.h"
#include "view/Button.h"

namespace ebrin {

LogScene* LogScene::create() { return engine::createAutoreleased<LogScene>(); }

bool LogScene::init() {
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 100), 0, 0)) {
    return false;
  }
  const engine::Size size = engine::Director::getInstance()->getVisibleSize();
  addBackdrop(this);

  tableView = engine::TableView::create(this, size);
  if (tableView == nullptr) {
    return false;
  }
  tableView->setDelegate(this);
  tableView->setDirection(engine::ScrollView::Direction::Vertical);
  tableView->setFillOrder(engine::TableView::FillOrder::TopDown);
  tableView->setPosition(engine::Vec2(0, 0));
  addChild(tableView);
  tableView->reloadData();

  addChild(createCloseButton([this](engine::Ref* sender) { close(sender); }));

  // The reading scene's menu lies below: a touch on the screen is the screen's.
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

LogScene::~LogScene() {
  if (tableView != nullptr) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

void LogScene::onEnter() {
  engine::LayerColor::onEnter();
  tableView->setContentOffset(tableView->getMaxContainerOffset(), false);
}

void LogScene::setHistory(const std::vector<History>& lines) {
  history = lines;
  tableView->reloadData();
}

void LogScene::close(engine::Ref*) {
  if (auto* scene = dynamic_cast<NovelScene*>(getParent())) {
    scene->freeze(false);
  }
  removeFromParentAndCleanup(true);
}

bool LogScene::dismiss() {
  close(nullptr);
  return true;
}

std::size_t LogScene::numberOfCells(engine::TableView*) { return history.size(); }

engine::Size LogScene::cellSize(engine::TableView*, std::size_t) { return SettingTableViewCell::cellSize(); }

engine::TableViewCell* LogScene::cellAtIndex(engine::TableView* table, std::size_t index) {
  const float width = engine::Director::getInstance()->getWinSize().width;
  const float s = width / 1136;
  const float height = SettingTableViewCell::cellSize().height;
  const History& line = history.at(index);
  SettingTableViewCell* cell = emptyCell(table);

  engine::Label* speaker = engine::Label::createWithSystemFont(line.speaker, "Helvetica", 30 * s);
  speaker->setColor(line.color);
  speaker->setAnchorPoint(engine::Vec2(0, 1));
  speaker->setPosition(engine::Vec2(0.08f * width, height));

  const engine::Size box(width - 0.08f * width - 10, height - speaker->getContentSize().height);
  engine::Label* text = engine::Label::createWithSystemFont(line.text, "Helvetica", 35 * s, box,
                                                            engine::TextHAlignment::Left);
  text->setAnchorPoint(engine::Vec2(0, 0));
  text->setPosition(engine::Vec2(0.08f * width, 0));

  cell->addChild(speaker);
  cell->addChild(text);
  return cell;
}

void LogScene::onScrolled(engine::ScrollView*) {}

void LogScene::onZoomed(engine::ScrollView*) {}

void LogScene::onCellTouched(engine::TableView*, engine::TableViewCell*) {}

bool LogScene::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

}  // namespace ebrin
