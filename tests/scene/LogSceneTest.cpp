// The backlog over the reading scene of the sample novel: the last ten lines,
// oldest at the top, in their speakers' colours, opened at the newest.
#include "scene/LogScene/LogScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Label.h"
#include "io/ConfigCenter.h"
#include "scene/FrontEndPackage.h"
#include "scene/NovelScene/NovelScene.h"
#include "view/Button.h"

namespace ebrin {
namespace {

using engine::Vec2;

class LogSceneTest : public testing::FrontEndTest {
 protected:
  void SetUp() override {
    FrontEndTest::SetUp();
    ConfigCenter::getInstance()->setUsername("Aoi");
    novel = NovelScene::create();
    runScene(novel);
  }
  void read(int lines) {
    for (int line = 1; line < lines; ++line) {
      ASSERT_TRUE(stepUntil([this] { return novel->isTouchEnabled(); }));
      tap(Vec2(600, 350));  // the stage, clear of the comment bar, the menu and the share buttons
    }
  }
  LogScene* open() {
    novel->onMenuHistory();
    stepFrames(1);
    return dynamic_cast<LogScene*>(find(novel, "LogScene"));
  }
  // The speaker and text labels of the rows in sight, top first.
  std::vector<std::pair<engine::Label*, engine::Label*>> rows(LogScene* backlog) {
    std::vector<std::pair<engine::Label*, engine::Label*>> out;
    for (engine::TableViewCell* cell : backlog->getTableView()->getCellsInSight()) {
      const auto& labels = cell->getChildren();
      out.emplace_back(dynamic_cast<engine::Label*>(labels.at(0)), dynamic_cast<engine::Label*>(labels.at(1)));
    }
    return out;
  }

  NovelScene* novel = nullptr;
};

TEST_F(LogSceneTest, TwelveLinesReadLeaveTheLastTenNewestAtTheBottomAndInSight) {
  read(12);
  LogScene* backlog = open();
  ASSERT_NE(backlog, nullptr);
  EXPECT_EQ(backlog->getLocalZOrder(), 100);
  ASSERT_EQ(backlog->getHistory().size(), 10u);
  EXPECT_EQ(backlog->getHistory().front().text.rfind("Six summers had passed", 0), 0u);  // line 3
  EXPECT_EQ(backlog->getHistory()[1].text, "“Heeey! Aoi! Over here!”");
  EXPECT_EQ(backlog->getHistory()[3].speaker, "Aoi");
  EXPECT_EQ(backlog->getHistory().back().speaker, "Mio");  // line 12

  const auto sight = rows(backlog);
  ASSERT_FALSE(sight.empty());
  // Scrolled to the end: the newest line is the last row in sight.
  EXPECT_EQ(sight.back().second->getString(), backlog->getHistory().back().text);
  EXPECT_EQ(sight.back().first->getString(), "Mio");
  EXPECT_EQ(sight.back().first->getColor(), engine::Color3B(0x7f, 0xb5, 0xe4));
  EXPECT_TRUE(novel->isFrozen());
}

// The close button sits in the top-right corner; the list ends below it, so
// that no line, however far the list is scrolled, runs under the button.
TEST_F(LogSceneTest, ScrolledToItsOldestLineTheListLiesBelowTheCloseButton) {
  read(12);
  LogScene* backlog = open();
  engine::TableView* table = backlog->getTableView();
  table->setContentOffset(table->getMinContainerOffset(), false);
  stepFrames(1);
  auto* close = dynamic_cast<Button*>(find(backlog, "Button"));
  ASSERT_NE(close, nullptr);
  // The button's picture is centred on its origin.
  const float buttonBottom = close->getPositionY() - close->getContentSize().height / 2 * close->getScale();
  engine::TableViewCell* oldest = table->cellAtIndex(0);
  ASSERT_NE(oldest, nullptr);
  const float top = oldest->convertToWorldSpace(Vec2(0, backlog->cellSize(table, 0).height)).y;
  EXPECT_LE(top, buttonBottom + 0.01f);
  EXPECT_GT(top, buttonBottom - 1) << "and no further down than that";
}

TEST_F(LogSceneTest, ASpeakersColourAndTheReadersNameReachTheRows) {
  read(4);
  LogScene* backlog = open();
  const auto sight = rows(backlog);
  ASSERT_EQ(sight.size(), 4u);
  EXPECT_EQ(sight[0].first->getString(), "");
  EXPECT_EQ(sight[3].first->getString(), "Kaede");
  EXPECT_EQ(sight[3].first->getColor(), engine::Color3B(0xeb, 0x9d, 0x81));
  EXPECT_EQ(sight[3].second->getString(), "“Heeey! Aoi! Over here!”");
  // The text sits below its speaker, in a box as wide as the row allows.
  EXPECT_EQ(sight[3].second->getDimensions().width, 1136 - 0.08f * 1136 - 10);
}

// A row is 128 high at 1136 x 640: a speaker (30) and two lines of English
// (35) fit it; three lines under a speaker, or two of Japanese, whose lines
// stand taller, do not, and their row grows rather than cut the last one.
TEST_F(LogSceneTest, ARowGrowsToTheLinesItsTextNeeds) {
  const std::string japanese = "「……でも今年は、無理かもしれない。天音のおじいちゃんが手をけがしちゃって、十二番目の灯籠が仕上がってないの。」";
  const std::string three = "“It will be finished. I'm making it. Every lantern of the twelve, the last one too, "
                            "by the night of the festival, whatever my grandfather's hand says about it.”";
  const engine::Color3B red(0xe0, 0x66, 0x3a);
  LogScene* backlog = LogScene::create();
  backlog->setHistory({{red, "Kaede", "“Heeey! Aoi! Over here!”"}, {red, "楓", japanese}, {red, "Mio", three},
                       {red, "", three}});
  novel->freeze(true);
  novel->addChild(backlog, 100);
  stepFrames(1);
  backlog->getTableView()->setContentOffset(Vec2(0, 0), false);
  engine::TableView* table = backlog->getTableView();
  ASSERT_EQ(table->getNumberOfCells(), 4u);
  float above = -1;
  for (std::size_t i = 0; i < 4; ++i) {
    const engine::Size row = backlog->cellSize(table, i);
    engine::TableViewCell* cell = table->cellAtIndex(i);
    ASSERT_NE(cell, nullptr) << i;
    auto* speaker = dynamic_cast<engine::Label*>(cell->getChildren().at(0));
    auto* text = dynamic_cast<engine::Label*>(cell->getChildren().at(1));
    const engine::TextLayout& layout = text->getLayout();
    // Every line of the text lies inside its box, and the box under the speaker.
    EXPECT_LE(layout.lines.size() * layout.lineHeight, text->getContentSize().height + 1) << i;
    EXPECT_LE(text->getContentSize().height + speaker->getContentSize().height, row.height + 0.01f) << i;
    EXPECT_GE(row.height, 128) << i;
    // Rows follow each other without overlapping, top down.
    if (above >= 0) {
      EXPECT_FLOAT_EQ(cell->getPositionY() + row.height, above) << i;
    }
    above = cell->getPositionY();
  }
  EXPECT_EQ(backlog->cellSize(table, 0).height, 128);
  EXPECT_GT(backlog->cellSize(table, 1).height, 128);
  EXPECT_GT(backlog->cellSize(table, 2).height, 128);
}

TEST_F(LogSceneTest, WithNothingReadTheListIsEmptyAndClosingResumesReading) {
  LogScene* backlog = LogScene::create();
  novel->freeze(true);
  novel->addChild(backlog, 100);
  stepFrames(1);
  EXPECT_EQ(backlog->getTableView()->getNumberOfCells(), 0u);
  EXPECT_NE(find(backlog, "Button"), nullptr);
  auto* close = dynamic_cast<Button*>(find(backlog, "Button"));
  tap(close->convertToWorldSpace(Vec2(0, 0)));
  stepFrames(1);
  EXPECT_EQ(find(novel, "LogScene"), nullptr);
  EXPECT_FALSE(novel->isFrozen());
}

}  // namespace
}  // namespace ebrin
