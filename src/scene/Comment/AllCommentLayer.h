#pragma once

#include <string>

#include "common/ObjPtr.h"
#include "engine/core/Value.h"
#include "engine/render/LayerColor.h"
#include "engine/ui/EditBox.h"
#include "view/Dismissable.h"
#include "engine/ui/TableView.h"

namespace engine {
class MenuItemImage;
}

class AllCommentSettingLayer;
class CommentLayer;

// The comment list screen (main thread only), opened from the flowing
// overlay's bar over the reading scene: every comment of the line, newest at
// the bottom right above the input cell, each with a report icon; the input
// field (at most 60 characters) with its send button; a footer switch
// between comments in every language and those in the reader's language
// ("kUniversalCommentKey"); the close button top right. It takes every
// touch, so the scene below does not react.
//
// The line is the cursor's when the screen opens (the overlay keeps the
// scene frozen while the screen is up); posts and reports are sent for it.
// Its lists are taken once: comments downloaded meanwhile are not added, a
// comment posted here is added at once (and to the store and the overlay).
//
// The input field and the send button live in the table's first cell, which
// the table reuses for comments once it scrolls out of sight: the screen
// keeps no pointer to them. It keeps the text typed so far and whether a
// post is in flight, and each input cell is made from those; the end of a
// post reaches the input cell in sight, if there is one.
//
// Children: the table (z 0), the footer (z 1, tag 0), the scroll mark
// (z 1, tag 1), the close button's menu (z 10, tag 10).
class AllCommentLayer : public engine::LayerColor,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate,
                        public engine::EditBoxDelegate,
                        public ebrin::Dismissable {
 public:
  static AllCommentLayer* create();
  bool init() override;
  ~AllCommentLayer() override;

  // Back to the reading: the overlay shows again, and this screen goes.
  void close();
  // Escape (or Back): as the close button, while it is on.
  bool dismiss() override;
  // Sends the field's text as a comment on the line, when it has 1 to 60
  // characters. The field, the send button and the close button stay off
  // until the answer arrives; a failed post keeps the text.
  void onTouchSendButton();
  // Asks whether to report the comment, then sends the report.
  void reportComment(engine::Dictionary* record);
  // The footer's switch was flipped: stores and announces the new flag,
  // shows the other list, and tells the overlay.
  void onChangeUniversal();

  // Whether a text may be posted: 1 to 60 characters.
  static bool acceptsBody(const std::string& text);

  // TableViewDataSource
  std::size_t numberOfCells(engine::TableView* table) override;
  engine::Size cellSize(engine::TableView* table, std::size_t index) override;
  engine::TableViewCell* cellAtIndex(engine::TableView* table, std::size_t index) override;
  // EditBoxDelegate
  void onTextChanged(engine::EditBox* box, const std::string& text) override;

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  // For the overlay, the footer and tests.
  bool isUniversal() const { return universal_; }
  engine::Array* getComments() const { return comments_.get(); }
  engine::Array* getLanguageComments() const { return languageComments_.get(); }
  engine::Array* getCommentsInUse() const;
  int getScenarioId() const { return scenarioId_; }
  int getWordId() const { return wordId_; }
  bool isPosting() const { return posting_; }
  // The text typed so far (also while the input cell is out of sight).
  const std::string& getDraft() const { return draft_; }
  engine::TableView* getTable() const { return table_; }
  AllCommentSettingLayer* getFooter() const { return footer_; }
  engine::MenuItemImage* getCloseButton() const { return closeButton_; }
  // The input cell's parts, when that cell is in sight; else null.
  engine::EditBox* getPostField() const;
  engine::MenuItemImage* getSendButton() const;

  static constexpr int kMaxCharacters = 60;
  static constexpr int kNoticeTag = 1000;

  const char* getKind() const override { return "AllCommentLayer"; }

 private:
  void fillInputCell(engine::TableViewCell* cell);
  void fillCommentCell(engine::TableViewCell* cell, engine::Dictionary* record);
  // The field, the send button (in the input cell, if in sight) and the close button.
  void setInputEnabled(bool enabled);
  void onPosted(const std::string& body, bool accepted);
  CommentLayer* overlay() const;

  bool universal_ = true;
  ebrin::ObjPtr<engine::Array> comments_;
  ebrin::ObjPtr<engine::Array> languageComments_;
  engine::MenuItemImage* closeButton_ = nullptr;  // children
  AllCommentSettingLayer* footer_ = nullptr;
  engine::TableView* table_ = nullptr;
  float scale_ = 1;
  int scenarioId_ = 0;
  int wordId_ = 0;
  bool posting_ = false;
  std::string draft_;
};
