/*
 * Lists the comments on the line on screen in a table that fills from the bottom, with an input
 * cell lowest, and lets the reader post, report and switch between all languages and the current
 * one. init fixes the line's ids and fills two lists, of which getCommentsInUse picks the one
 * shown. A post runs from onTouchSendButton through CommentManager to onPosted, which extends both
 * lists and reloads the table. The typed text and the posting state live in the layer, because
 * cells are emptied and refilled. Changes are passed on to the reading scene's CommentLayer when
 * the parent is that scene.
 */
#include "scene/Comment/AllCommentLayer.h"

#include <algorithm>

#include "common/Exception.h"
#include "common/Format.h"
#include "common/StringUtil.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "engine/render/NineSliceSprite.h"
#include "engine/render/Sprite.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/AllCommentSettingLayer.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/Comment/CommentManager.h"
#include "scene/Comment/CommentNotice.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "view/LocalizedPicture.h"

using ebrin::Babel;
using ebrin::CommentNotice;
using ebrin::localizedMenuItem;
using ebrin::localizedSprite;

namespace {

constexpr int kFooterTag = 0;
constexpr int kScrollMarkTag = 1;
constexpr int kCloseMenuTag = 10;
// Inside the input cell.
constexpr int kPostFieldTag = 1;
constexpr int kSendMenuTag = 2;
// Looked up inside the send menu, not the cell, so it does not clash with kPostFieldTag, which has
// the same value.
constexpr int kSendButtonTag = 1;

constexpr const char* kErrorNotice = "ui/notice_desc_errorconnect.webp";

// Wraps the item in a menu of its own placed at the origin, so that the item's position can be
// given in the coordinates of the menu's parent.
engine::Menu* menuOf(engine::MenuItem* item) {
  engine::Menu* menu = engine::Menu::create({item});
  menu->setPosition(engine::Vec2(0, 0));
  return menu;
}

}  // namespace

AllCommentLayer* AllCommentLayer::create() { return engine::createAutoreleased<AllCommentLayer>(); }

AllCommentLayer::~AllCommentLayer() = default;

bool AllCommentLayer::init() {
  const engine::Size window = engine::Director::getInstance()->getWinSize();
  if (!engine::LayerColor::init(engine::Color4B(0, 0, 0, 200), window.width, window.height)) {
    return false;
  }
  universal_ = ebrin::ConfigCenter::getInstance()->isUniversalCommentEnabled();
  // Sizes are laid out for a height of 640: a window 960 high gives a scale of 1.5.
  scale_ = window.height / 640;

  // The line on screen; the scene stays frozen on it while this screen is up.
  ebrin::ScriptDataManager* cursor = ebrin::ScriptDataManager::getInstance();
  // Both ids are kept for later posts and reports, which must go to the line the list was opened
  // on.
  scenarioId_ = cursor->getScenarioID();
  wordId_ = cursor->getWordID();
  comments_ = engine::Array::create();
  languageComments_ = engine::Array::create();
  CommentManager::sharedInstance()->getCommentsForWordId(comments_.get(), wordId_);
  // The second list is a selection from the first. Keeping both lets the language switch work
  // without asking the manager again.
  CommentManager::selectLanguage(comments_.get(), static_cast<int>(Babel::getInstance()->getCurrentLanguage()),
                                 languageComments_.get());

  footer_ = AllCommentSettingLayer::create();
  engine::Sprite* scrollMark = localizedSprite("common_ui/pseudo_scroll.webp");
  closeButton_ = localizedMenuItem("common_ui/button_close.webp", "common_ui/button_close_on.webp",
                          [this](engine::Ref*) { close(); });
  if (footer_ == nullptr || scrollMark == nullptr || closeButton_ == nullptr) {
    return false;
  }
  footer_->setPosition(engine::Vec2(0, 0));
  addChild(footer_, 1, kFooterTag);

  scrollMark->setAnchorPoint(engine::Vec2(1, 0.5f));
  scrollMark->setPosition(engine::Vec2(window.width, window.height / 2));
  scrollMark->setScale(scale_);
  addChild(scrollMark, 1, kScrollMarkTag);

  // The table gets the window's height less the scaled footer and starts right above it, so the
  // two do not overlap.
  const float footerHeight = footer_->getFooterPicture()->getContentSize().height * scale_;
  table_ = engine::TableView::create(this, engine::Size(window.width, window.height - footerHeight));
  table_->setDelegate(this);
  table_->setDirection(engine::ScrollView::Direction::Vertical);
  table_->setFillOrder(engine::TableView::FillOrder::BottomUp);
  table_->setPosition(engine::Vec2(0, footerHeight));
  addChild(table_, 0);
  table_->reloadData();
  // A long list opens on its newest comments, right above the input cell.
  if (getCommentsInUse()->count() > 3) {
    // Offset 0 shows the lower end, where cell 0 lies. A cell is a fifth of the visible height, so
    // four comments and the input cell already fill that height, which is more than the footer
    // leaves to the table.
    table_->setContentOffset(engine::Vec2(0, 0), false);
  }

  closeButton_->setAnchorPoint(engine::Vec2(1, 1));
  closeButton_->setPosition(engine::Vec2(window.width, window.height));
  closeButton_->setScale(scale_);
  addChild(menuOf(closeButton_), 10, kCloseMenuTag);

  setTouchEnabled(true);
  setSwallowsTouches(true);
  return true;
}

// Claims each touch that reaches the layer; with swallowing switched on in init, this keeps the
// scene beneath from reacting to it.
bool AllCommentLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

engine::Array* AllCommentLayer::getCommentsInUse() const {
  return universal_ ? comments_.get() : languageComments_.get();
}

CommentLayer* AllCommentLayer::overlay() const {
  // Null when the layer has no parent or sits in another kind of scene; callers then skip the
  // update.
  auto* scene = dynamic_cast<ebrin::NovelScene*>(getParent());
  return scene != nullptr ? scene->getCommentLayer() : nullptr;
}

void AllCommentLayer::close() {
  // Removal may drop the last other reference while the close button's callback is still running;
  // this one keeps the layer alive until the method ends.
  ebrin::ObjPtr<AllCommentLayer> keep(this);
  if (CommentLayer* layer = overlay()) {
    layer->returnFromAllCommentLayer();
  }
  // Has to come last: overlay() finds the comment layer through the parent, which is gone after
  // this call.
  removeFromParent();
}

bool AllCommentLayer::dismiss() {
  // setInputEnabled disables the close button while a post is under way, so closing by this path
  // is refused for that time too; false tells the caller that the layer stays.
  if (!closeButton_->isEnabled()) {
    return false;
  }
  close();
  return true;
}

// --- Table ---------------------------------------------------------------------

std::size_t AllCommentLayer::numberOfCells(engine::TableView*) { return getCommentsInUse()->count() + 1; }

engine::Size AllCommentLayer::cellSize(engine::TableView*, std::size_t) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  return engine::Size(visible.width, 0.2f * visible.height);
}

engine::TableViewCell* AllCommentLayer::cellAtIndex(engine::TableView* table, std::size_t index) {
  engine::TableViewCell* cell = table->dequeueCell();
  if (cell == nullptr) {
    cell = engine::TableViewCell::create();
  }
  // A dequeued cell still carries the children of the row it showed before, perhaps the input bar,
  // so it is emptied before it is filled.
  cell->removeAllChildren();
  if (index == 0) {
    fillInputCell(cell);
  } else {
    engine::Array* list = getCommentsInUse();
    // Row 0 is the input cell, and the list is read from its end: of 5 comments, row 1 shows
    // element 4 and row 5 shows element 0. The newest, appended last, thus lies nearest the input
    // bar.
    fillCommentCell(cell, static_cast<engine::Dictionary*>(list->getObjectAtIndex(list->count() - index)));
  }
  return cell;
}

void AllCommentLayer::fillInputCell(engine::TableViewCell* cell) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float s = scale_;
  engine::Sprite* left = localizedSprite("common_ui/commnet_input_round_l.webp");
  engine::Sprite* middle = localizedSprite("common_ui/commnet_input_straight.webp");
  engine::Sprite* right = localizedSprite("common_ui/commnet_input_round_r.webp");
  // Horizontal scale of the bar, after 200 scaled units are set aside. With a visible width of
  // 1136 and s = 1 it is 936 / 960 = 0.975, which makes the field 731.25 wide. Heights keep using
  // s.
  const float bx = (visible.width - 200 * s) / 960;
  engine::EditBox* field = engine::EditBox::create(
      engine::Size(750 * bx, 90 * s), engine::NineSliceSprite::create(Babel::getInstance()->find("common_ui/clear.webp")));
  engine::MenuItemImage* send = localizedMenuItem("ui/comment_send.webp", "ui/comment_send_on.webp",
                                                  [this](engine::Ref*) { onTouchSendButton(); });
  if (left == nullptr || middle == nullptr || right == nullptr || field == nullptr || send == nullptr) {
    EBRIN_THROW("AllCommentLayer::fillInputCell: a picture of the input bar cannot be loaded");
  }
  const engine::Vec2 start(0.1f * visible.width, 0.1f * visible.height);
  left->setAnchorPoint(engine::Vec2(0, 0.5f));
  left->setScale(s);
  left->setPosition(start);
  middle->setAnchorPoint(engine::Vec2(0, 0.5f));
  middle->setScaleX(bx);
  middle->setScaleY(s);
  middle->setPosition(engine::Vec2(start.x + left->getContentSize().width * s, start.y));
  right->setAnchorPoint(engine::Vec2(0, 0.5f));
  right->setScale(s);
  // Starts where the stretched middle piece ends, so the offset uses bx, the middle's horizontal
  // scale, and not s.
  right->setPosition(engine::Vec2(middle->getPositionX() + bx * middle->getContentSize().width, start.y));
  for (engine::Node* piece : {static_cast<engine::Node*>(left), static_cast<engine::Node*>(middle),
                              static_cast<engine::Node*>(right)}) {
    cell->addChild(piece, 0);
  }

  field->setAnchorPoint(engine::Vec2(0, 0.5f));
  field->setFontColor(engine::Color3B::black());
  // The size the comments above it are listed in, so 60 characters fit;
  // on a screen narrower than 16:9 the bar narrows, and the text with it.
  field->setFontSize(30 * std::min(s, visible.width / 1136));
  field->setDelegate(this);
  field->setReturnType(engine::EditBox::ReturnType::Done);
  field->setMaxLength(kMaxCharacters);
  field->setPlaceHolder(Babel::getInstance()->text("comment_count"));
  // A cell made again (scrolled back, or reloaded) shows what was typed.
  field->setText(draft_);
  field->setPosition(engine::Vec2(start.x + 10 * s, start.y));
  field->setTouchEnabled(true);
  // setInputEnabled reaches only the cell that exists when it runs; a cell filled during a post
  // must therefore come up locked by itself.
  field->setEnabled(!posting_);
  cell->addChild(field, 1, kPostFieldTag);

  send->setScale(s);
  send->setAnchorPoint(engine::Vec2(0, 0.5f));
  send->setPosition(engine::Vec2(right->getPositionX() + (right->getContentSize().width + 10) * s, start.y));
  send->setTag(kSendButtonTag);
  send->setEnabled(!posting_);
  cell->addChild(menuOf(send), 1, kSendMenuTag);
}

void AllCommentLayer::fillCommentCell(engine::TableViewCell* cell, engine::Dictionary* record) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const float s = scale_;
  const engine::Vec2 iconAt(0.025f * visible.width, 0.1f * visible.height);
  // Sized by the icon even where none is shown, so every text starts at one x.
  engine::Sprite* icon = localizedSprite("common_ui/comment_icon.webp");
  if (icon == nullptr) {
    EBRIN_THROW("AllCommentLayer::fillCommentCell: the report icon cannot be loaded");
  }
  // A comment posted here since the last download has no id the server
  // could take, and is the reader's own: it has nothing to report.
  if (CommentManager::isReportable(record)) {
    // The callback holds its own reference to the record, so it stays valid whatever happens to
    // the lists.
    ebrin::ObjPtr<engine::Dictionary> kept(record);
    engine::MenuItemImage* report = localizedMenuItem("common_ui/comment_icon.webp", "common_ui/comment_icon_on.webp",
                                             [this, kept](engine::Ref*) { reportComment(kept.get()); });
    report->setAnchorPoint(engine::Vec2(0, 0.5f));
    report->setScale(s);
    report->setPosition(iconAt);
    cell->addChild(menuOf(report), 1);
  }
  // A record without a body gives an empty text instead of failing.
  const auto* body = record->objectForKeyAs<engine::String>("body");
  engine::Label* text = engine::Label::createWithSystemFont(
      body != nullptr ? body->getValue() : std::string(), "", 30 * s,
      engine::Size(0.75f * visible.width, 0.2f * visible.height), engine::TextHAlignment::Left,
      engine::TextVAlignment::Center);
  text->setColor(engine::Color3B::white());
  text->setAnchorPoint(engine::Vec2(0, 0.5f));
  text->setPosition(engine::Vec2(iconAt.x + icon->getContentSize().width + 50 * s, iconAt.y));
  cell->addChild(text, 0);
}

// Follows the typing, so that a refilled input cell can show the text again and a send can fall
// back on it.
void AllCommentLayer::onTextChanged(engine::EditBox*, const std::string& text) { draft_ = text; }

engine::EditBox* AllCommentLayer::getPostField() const {
  // Null when the table has no cell 0 at the moment, for instance before the table exists or with
  // the input cell scrolled away. Callers have to allow for that.
  engine::TableViewCell* cell = table_ != nullptr ? table_->cellAtIndex(0) : nullptr;
  return cell != nullptr ? dynamic_cast<engine::EditBox*>(cell->getChildByTag(kPostFieldTag)) : nullptr;
}

engine::MenuItemImage* AllCommentLayer::getSendButton() const {
  engine::TableViewCell* cell = table_ != nullptr ? table_->cellAtIndex(0) : nullptr;
  // The button is a grandchild of the cell: the menu is found first, then the button within it.
  engine::Node* menu = cell != nullptr ? cell->getChildByTag(kSendMenuTag) : nullptr;
  return menu != nullptr ? dynamic_cast<engine::MenuItemImage*>(menu->getChildByTag(kSendButtonTag)) : nullptr;
}

// --- Posting -------------------------------------------------------------------

bool AllCommentLayer::acceptsBody(const std::string& text) {
  // Counts characters and not bytes, so a character of three bytes counts as one. Empty text is
  // refused; exactly kMaxCharacters is accepted.
  const std::size_t characters = ebrin::strlenUTF8(text);
  return characters >= 1 && characters <= static_cast<std::size_t>(kMaxCharacters);
}

void AllCommentLayer::setInputEnabled(bool enabled) {
  if (engine::EditBox* field = getPostField()) {
    field->setEnabled(enabled);
  }
  if (engine::MenuItemImage* send = getSendButton()) {
    send->setEnabled(enabled);
  }
  // Locked together with the input, which also makes dismiss() refuse while an answer is awaited.
  closeButton_->setEnabled(enabled);
}

void AllCommentLayer::onTouchSendButton() {
  engine::logDebug("SendButton Pressed");
  // A press that arrives during a post is dropped, so the same text is not sent twice.
  if (posting_) {
    return;
  }
  const engine::EditBox* field = getPostField();
  // Without an input cell at hand, the draft holds the last text typed.
  const std::string body = field != nullptr ? field->getText() : draft_;
  if (!acceptsBody(body)) {
    return;
  }
  // The draft and the posting state are set before the request goes out: a refilled cell then
  // shows the text and stays locked, and an answer that came at once would find the state
  // complete.
  draft_ = body;
  posting_ = true;
  setInputEnabled(false);
  // The answer may come after the screen has gone (the scene torn down).
  ebrin::ObjPtr<AllCommentLayer> self(this);
  CommentManager::sharedInstance()->say(body, scenarioId_, wordId_,
                                        [self, body](bool accepted) { self->onPosted(body, accepted); });
}

void AllCommentLayer::onPosted(const std::string& body, bool accepted) {
  posting_ = false;
  setInputEnabled(true);
  // The layer was taken down while the answer was on its way, and only the callback's reference
  // may still hold it. The lists, the table and the notices are then left alone.
  if (getParent() == nullptr) {
    return;
  }
  if (!accepted) {
    // The field and the draft are not cleared on this path, so the reader can send the same text
    // again.
    CommentNotice::tell(kErrorNotice);
    return;
  }
  // As the server would list it, less the id it gave.
  engine::Dictionary* record = engine::Dictionary::create();
  // The language number is stored as text, so language 1 becomes "1".
  record->setObject(
      engine::String::create(ebrin::format("%d", static_cast<int>(Babel::getInstance()->getCurrentLanguage()))),
      "language");
  record->setObject(engine::String::create(body), "body");
  // The value under this key is the word id, not scenarioId_.
  record->setObject(engine::Integer::create(wordId_), "scenario_id");
  // One record goes into both lists, as it is in the current language. Added at the end, it
  // becomes row 1, right above the input cell.
  comments_->addObject(record);
  languageComments_->addObject(record);
  // The manager gets the record before the overlay is asked to fetch the line's comments, so that
  // the fetch can include it.
  CommentManager::sharedInstance()->addLocalComment(record);
  if (CommentLayer* layer = overlay()) {
    layer->fetchCurrentComment(wordId_);
  }
  // Must be empty before reloadData, or fillInputCell would put the sent text back into the field.
  draft_.clear();
  if (engine::EditBox* field = getPostField()) {
    field->setText("");
  }
  table_->reloadData();
  CommentNotice::tell("ui/notice_desc_didcomment.webp");
}

// --- Reporting -----------------------------------------------------------------

void AllCommentLayer::reportComment(engine::Dictionary* record) {
  // The question's callback captures the record and copies of the ids instead of the layer, so a
  // later answer does not depend on the layer still existing.
  ebrin::ObjPtr<engine::Dictionary> kept(record);
  const int scenarioId = scenarioId_;
  const int wordId = wordId_;
  CommentNotice* question = CommentNotice::createQuestion("ui/notice_desc_report.webp", [kept, scenarioId, wordId] {
    CommentManager::sharedInstance()->abuse(kept.get(), scenarioId, wordId, [](bool accepted) {
      CommentNotice::tell(accepted ? "ui/notice_desc_didreport.webp" : kErrorNotice);
    });
  });
  // The question goes beside this layer, in its parent, where kZOrder ranks it among the scene's
  // children; with no parent the layer itself carries it.
  engine::Node* parent = getParent() != nullptr ? getParent() : this;
  parent->addChild(question, CommentNotice::kZOrder, kNoticeTag);
}

// --- The language switch -------------------------------------------------------

void AllCommentLayer::onChangeUniversal() {
  // Only the choice of list changes. onPosted adds to both lists, so either is up to date and a
  // reload is enough. The setting is stored before the overlay is told, so an overlay that reads
  // it sees the new value.
  universal_ = !universal_;
  ebrin::ConfigCenter::getInstance()->setUniversalCommentEnabled(universal_);
  table_->reloadData();
  if (CommentLayer* layer = overlay()) {
    layer->changeUniversalState();
  }
}
