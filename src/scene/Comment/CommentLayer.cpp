/*
 * Runs a line's comments as labels, one behind another, through a clipped bar, and opens the list
 * screen from it. `fetchCurrentComment` pulls the line's records from the store into `comments_`;
 * the timer picks from that list or its language subset, launches a label and follows its tail in
 * `nextLaunch_`. The last action of each flight removes the front of `showing_`, so that array
 * must stay in launch order. A tap freezes the scene, fades, then adds the list;
 * `returnFromAllCommentLayer` shows the bar again and thaws only a freeze made here.
 */
#include "scene/Comment/CommentLayer.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/ClippingNode.h"
#include "engine/render/Label.h"
#include "engine/render/Menu.h"
#include "engine/render/MenuItem.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "scene/Comment/AllCommentLayer.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "view/LocalizedPicture.h"

namespace {

constexpr const char* kTimerKey = "timer";
constexpr int kListZ = 99;
constexpr float kOpenFadeSeconds = 0.5f;
// How far beyond the right edge of the screen a comment starts, and how far
// below the top its middle runs, at a layout scale of 1.
constexpr float kLaunchMargin = 400.f;
constexpr float kLaneDepth = 43.f;
constexpr float kFontSize = 25.f;
constexpr float kLabelScale = 2.f;

engine::MenuItemImage* barPiece(const char* normal, const char* pressed, CommentLayer* layer) {
  return ebrin::localizedMenuItem(normal, pressed,
                                  [layer](engine::Ref* sender) { layer->onTouchCommentButton(sender); });
}

}  // namespace

CommentLayer* CommentLayer::create() { return engine::createAutoreleased<CommentLayer>(); }

// The observer's callback holds a bare `this`, so it must not outlive the layer.
CommentLayer::~CommentLayer() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool CommentLayer::init() {
  if (!engine::Layer::init()) {
    return false;
  }
  const engine::Size window = engine::Director::getInstance()->getWinSize();
  universal_ = ebrin::ConfigCenter::getInstance()->isUniversalCommentEnabled();
  scale_ = window.height / 640;
  comments_ = engine::Array::create();
  languageComments_ = engine::Array::create();
  showing_ = engine::Array::create();
  nextLaunch_ = launchLimit();

  button_ = barPiece("common_ui/button_comment.webp", "common_ui/button_comment_on.webp", this);
  straightBar_ = barPiece("common_ui/bar_comment_straight.webp", "common_ui/bar_comment_straight_on.webp", this);
  roundBar_ = barPiece("common_ui/bar_comment_round.webp", "common_ui/bar_comment_round_on.webp", this);
  if (button_ == nullptr || straightBar_ == nullptr || roundBar_ == nullptr) {
    return false;
  }
  const float top = 0.99f * window.height + 6 * scale_;
  const float buttonWidth = button_->getContentSize().width;
  button_->setAnchorPoint(engine::Vec2(1, 1));
  button_->setScale(scale_);
  button_->setPosition(engine::Vec2(window.width, top));

  // The straight bar fills what the button and the round end leave of the width.
  const float barScale = (window.width - 2 * scale_ * buttonWidth) / 960;
  // With a 960-wide window, scale 1 and an 80-wide button, `barScale` is 800 / 960, about 0.83. It
  // stretches the width only; the height keeps the layout scale, in line with the other two
  // pieces.
  straightBar_->setAnchorPoint(engine::Vec2(1, 1));
  straightBar_->setScaleX(barScale);
  straightBar_->setScaleY(scale_);
  straightBar_->setPosition(engine::Vec2(button_->getPositionX() - scale_ * buttonWidth, top));

  roundBar_->setAnchorPoint(engine::Vec2(1, 1));
  roundBar_->setScale(scale_);
  // The offset is the bar's real width times its own x scale, so the round end meets the bar's
  // left edge whatever the picture's width.
  roundBar_->setPosition(
      engine::Vec2(straightBar_->getPositionX() - barScale * straightBar_->getContentSize().width, top));

  // The text shows only over the straight bar, drawn on top of it.
  clipping_ = engine::ClippingNode::create(straightBar_);
  clipping_->setAlphaThreshold(0.5f);
  addChild(clipping_, 1);

  engine::Menu* menu = engine::Menu::create({button_, straightBar_, roundBar_});
  menu->setPosition(engine::Vec2(0, 0));
  addChild(menu, 0);

  schedule([this](float dt) { timer(dt); }, kStepSeconds, kTimerKey);
  engine::logDebug("CommentLayer Created");
  observeDownloads();
  return true;
}

void CommentLayer::observeDownloads() {
  engine::NotificationCenter::getInstance()->addObserver(this, CommentManager::kDownloadFinished,
                                                         [this](engine::Ref* object) { firstCommentRead(object); });
}

void CommentLayer::onEnter() {
  engine::Layer::onEnter();
  // Back on the stage (the reading scene returns from a screen pushed over
  // it): a download that finishes from now on is this line's again.
  observeDownloads();
}

void CommentLayer::onExit() {
  engine::Layer::onExit();
  engine::NotificationCenter::getInstance()->removeObserver(this, CommentManager::kDownloadFinished);
}

engine::Array* CommentLayer::getCommentsInUse() const {
  return universal_ ? comments_.get() : languageComments_.get();
}

double CommentLayer::launchLimit() const {
  return engine::Director::getInstance()->getVisibleSize().width + kLaunchMargin * scale_;
}

// Needs `comments_` filled first. It runs only while the flag is off, so with the flag on this
// list may still hold an earlier line's comments.
void CommentLayer::refillLanguageList() {
  CommentManager::selectLanguage(comments_.get(),
                                 static_cast<int>(ebrin::Babel::getInstance()->getCurrentLanguage()),
                                 languageComments_.get());
}

void CommentLayer::fetchCurrentComment(int wordId) {
  wordId_ = wordId;
  CommentManager::sharedInstance()->getCommentsForWordId(comments_.get(), wordId);
  cycleIndex_ = 0;
  if (!universal_) {
    refillLanguageList();
  }
  while (!showing_->empty()) {
    // Stopping the actions drops the pending end-of-flight call, which would otherwise remove a
    // label of the new line. The loop ends because each pass takes one label off the front.
    static_cast<engine::Node*>(showing_->getObjectAtIndex(0))->stopAllActions();
    deleteCommentFromShowingArray(nullptr);
  }
  nextLaunch_ = launchLimit();
}

// Takes the word id from the cursor, not from `wordId_`, and restarts the flow, so labels on their
// way vanish when a download ends.
void CommentLayer::firstCommentRead(engine::Ref*) {
  fetchCurrentComment(ebrin::ScriptDataManager::getInstance()->getWordID());
}

void CommentLayer::timer(float) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  // At scale 1 on a 960-wide screen the limit is 1360 and a step is 20. A 100-wide label launched
  // there puts the tail at 1460; four ticks bring it to 1380, and the fifth, reaching 1360,
  // launches the next.
  const double candidate = nextLaunch_ - (scale_ * kSpeed) * kStepSeconds;
  const double limit = launchLimit();
  if (candidate > limit) {
    nextLaunch_ = candidate;
    return;
  }
  // Holding the value at the limit lets a flow idling on an empty list launch on the first tick
  // that finds a comment, and starts every label at the same x.
  nextLaunch_ = limit;
  engine::Array* list = getCommentsInUse();
  if (list->empty()) {
    return;
  }
  // The list may have shrunk under the index (a line change resets it, a
  // language switch too; this keeps any other path in range).
  const auto* record =
      static_cast<const engine::Dictionary*>(list->getObjectAtIndex(static_cast<std::size_t>(cycleIndex_) % list->count()));
  const auto* body = record->objectForKeyAs<engine::String>("body");
  const std::string text = body != nullptr ? body->getValue() : std::string();

  engine::Label* label = engine::Label::createWithSystemFont(text, "", kFontSize * scale_);
  label->setColor(engine::Color3B::black());
  label->setAnchorPoint(engine::Vec2(0, 0.5f));
  label->setScale(kLabelScale);
  const float y = visible.height - kLaneDepth * scale_;
  engine::logDebug("new comment x:%f, y:%f", nextLaunch_, y);
  label->setPosition(engine::Vec2(static_cast<float>(nextLaunch_), y));
  clipping_->addChild(label);
  showing_->addObject(label);

  const float width = label->getBoundingBox().size.width;
  engine::logDebug("comment: %s, ContentSize.width: %f", text.c_str(), width);
  // The flight ends with the label's right edge at x 0. Dividing by the common speed gives a wide
  // label more time, not more speed: 400 + 960 + 100 = 1460 points take 7.3 seconds at scale 1.
  const float path = kLaunchMargin * scale_ + visible.width + width;
  const float duration = path / (kSpeed * scale_);
  engine::logDebug("time: %f, path:%f", duration, -path);
  label->runAction(engine::Sequence::create(
      {engine::MoveBy::create(duration, engine::Vec2(-path, 0)),
       engine::CallFuncN::create([this](engine::Node* node) { deleteCommentFromShowingArray(node); })}));

  cycleIndex_ = static_cast<int>((static_cast<std::size_t>(cycleIndex_) + 1) % list->count());
  nextLaunch_ = label->getPositionX() + width;
}

void CommentLayer::deleteCommentFromShowingArray(engine::Node*) {
  if (showing_->empty()) {
    return;
  }
  // Labels arrive in launch order: all move at one speed, each behind the last.
  ebrin::ObjPtr<engine::Node> first(static_cast<engine::Node*>(showing_->getObjectAtIndex(0)));
  // `first` holds a reference, so the label survives leaving the array until it is off its parent.
  showing_->removeObjectAtIndex(0);
  first->removeFromParent();
}

// Reads the stored flag, so the new value must be saved before this call. Labels already flowing
// finish their flight.
void CommentLayer::changeUniversalState() {
  universal_ = ebrin::ConfigCenter::getInstance()->isUniversalCommentEnabled();
  if (!universal_) {
    refillLanguageList();
  }
  cycleIndex_ = 0;
}

ebrin::NovelScene* CommentLayer::readingScene() const { return dynamic_cast<ebrin::NovelScene*>(getParent()); }

void CommentLayer::onTouchCommentButton(engine::Ref*) {
  engine::logDebug("CommentButton Touched");
  if (listOpen_) {
    return;
  }
  listOpen_ = true;
  if (ebrin::NovelScene* scene = readingScene()) {
    // If something else froze the scene first, this stays false and closing the list leaves that
    // freeze alone.
    frozeScene_ = !scene->isFrozen();
    scene->freeze(true);
  }
  runAction(engine::Sequence::create({engine::FadeOut::create(kOpenFadeSeconds),
                                      engine::CallFunc::create([this] { replaceToAllCommentLayer(); })}));
}

void CommentLayer::replaceToAllCommentLayer() {
  engine::Node* parent = getParent();
  if (parent == nullptr) {
    return;
  }
  listOpen_ = true;
  parent->addChild(AllCommentLayer::create(), kListZ);
  setVisible(false);
}

void CommentLayer::returnFromAllCommentLayer() {
  setVisible(true);
  listOpen_ = false;
  if (frozeScene_) {
    frozeScene_ = false;
    if (ebrin::NovelScene* scene = readingScene()) {
      scene->freeze(false);
    }
  }
}
