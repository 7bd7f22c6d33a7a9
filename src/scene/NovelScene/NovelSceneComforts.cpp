// The reading scene's comforts for a desktop reader: taps remembered while a
// line enters, skipping read lines, going back, hiding the text window, and
// the menu and covering screens by key. NovelScene.cpp keeps the reading
// rules themselves.
#include <string>

#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "io/ConfigCenter.h"
#include "scene/CommonUI/CommonMenu.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/NovelScene/EndingLayer.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/NovelScene.h"
#include "scene/NovelScene/ReaderInput.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/WordLayer.h"
#include "view/Dismissable.h"
#include "view/Slider.h"

namespace ebrin {

namespace {

const char* const kSkipTimer = "skipStep";

// The frontmost visible, running screen in `node`'s subtree that the reader
// can send away, in drawing order: the children drawn over the node, then
// the node, then those under it. None when there is none.
Dismissable* frontmostDismissable(engine::Node& node) {
  if (!node.isVisible() || !node.isRunning()) {
    return nullptr;
  }
  const auto& children = node.getChildren();
  auto child = children.rbegin();
  for (; child != children.rend() && (*child)->getLocalZOrder() >= 0; ++child) {
    if (Dismissable* found = frontmostDismissable(**child)) {
      return found;
    }
  }
  auto* self = dynamic_cast<Dismissable*>(&node);
  if (self != nullptr && !self->isClosing()) {
    return self;
  }
  for (; child != children.rend(); ++child) {
    if (Dismissable* found = frontmostDismissable(**child)) {
      return found;
    }
  }
  return nullptr;
}
// Twenty read lines a second: quick, and each one still seen for a moment.
constexpr float kSkipInterval = 0.05f;

}  // namespace

// --- Taps ----------------------------------------------------------------------

void NovelScene::tapStage() {
  if (windowHidden) {
    setWindowHidden(false);
    return;
  }
  if (isTouchEnabled()) {
    onTouch();
    return;
  }
  if (!entering || autoMode || selecting || frozen) {
    return;
  }
  if (ConfigCenter::getInstance()->isTapCompletesLine()) {
    completeLine();
  } else {
    tapPending = true;
  }
}

void NovelScene::lineEntered(unsigned line) {
  setTouchEnabled(true);
  if (line != lineSerial) {
    return;
  }
  entering = false;
  if (tapPending) {
    tapPending = false;
    onTouch();
  }
}

void NovelScene::completeLine() {
  if (!entering) {
    return;
  }
  tapPending = false;
  engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
  // Older lines' sequences too (auto mode moves on while a line still plays):
  // what is on screen is then what they all leave behind.
  while (engine::Action* sequence = getActionByTag(kLineActionTag)) {
    if (!actions->finishAction(sequence)) {
      break;
    }
  }
  // The fades that the line's directions started on the stage's pictures.
  actions->finishActionsInTree(imageLayer);
  actions->finishActionsInTree(wordLayer);
}

// --- Skipping --------------------------------------------------------------------

void NovelScene::setSkipHeld(bool on) {
  skipHeld = on;
  updateSkipTimer();
}

void NovelScene::setSkipMode(bool on) {
  skipMode = on;
  updateSkipTimer();
}

void NovelScene::updateSkipTimer() {
  if (isSkipping()) {
    schedule([this](float dt) { skipStep(dt); }, kSkipInterval, kSkipTimer);
  } else {
    unschedule(kSkipTimer);
  }
}

void NovelScene::stopSkipMode(const char* reason) {
  if (!skipMode) {
    return;
  }
  engine::logDebug("skip: stopped at %s", reason);
  skipMode = false;
  if (menu != nullptr) {
    menu->setSkipState(false);
  }
  updateSkipTimer();
}

void NovelScene::skipStep(float) {
  if (frozen) {
    return;
  }
  if (ending != nullptr) {
    stopSkipMode("the end");
    return;
  }
  if (selecting) {
    stopSkipMode("a choice");
    return;
  }
  if (!shownLineWasRead) {
    stopSkipMode("a line not read before");
    return;
  }
  if (windowHidden) {
    setWindowHidden(false);
  }
  completeLine();
  nextWord();
}

// --- Going back ------------------------------------------------------------------

bool NovelScene::rollBack() {
  if (frozen || !rollback.canGoBack()) {
    return false;
  }
  // Back to the line before; a choice on the way is passed (advancing from
  // that line shows it again, to be chosen anew).
  Rollback::Step left;
  const Rollback::Step* target = rollback.goBack(&left);
  int linesLeft = int(left.line);
  while (!target->line && rollback.canGoBack()) {
    target = rollback.goBack(&left);
    linesLeft += int(left.line);
  }
  const Rollback::Step back = *target;
  stopSkipMode("going back");
  // What the item on screen was doing stops where it is.
  stopAllActionsByTag(kLineActionTag);
  entering = false;
  tapPending = false;
  removeChoice();
  if (ending != nullptr) {
    removeEnding();
    setTouchEnabled(true);
  }
  // The lines left and the one restored leave the backlog; the restored one
  // joins it again as it shows.
  for (int drop = linesLeft + int(back.line); drop > 0 && !history.empty(); --drop) {
    history.pop_back();
  }
  setState(back.snapshot);
  saveSnapshot(back.snapshot);
  // While the item is on screen the cursor is one past it, as after an advance.
  commentLayer->fetchCurrentComment(script->getWordID());
  return true;
}

// --- The window, the menu and the covering screens ---------------------------------

void NovelScene::setWindowHidden(bool hidden) {
  if (hidden == windowHidden || (hidden && frozen)) {
    return;
  }
  windowHidden = hidden;
  if (hidden) {
    commentsWereVisible = commentLayer->isVisible();
    wordLayer->setVisible(false);
    commentLayer->setVisible(false);
  } else {
    wordLayer->setVisible(true);
    commentLayer->setVisible(commentsWereVisible);
  }
  input->setCatchingTouches(hidden);
}

void NovelScene::toggleMenu() {
  if (menuNode == nullptr) {
    return;
  }
  if (menuNode->isHidden()) {
    // As a touch on its button does: the scene freezes before the panel moves.
    menuNode->onAppear();
    menuNode->ensureOpened();
  } else {
    menuNode->ensureClosed();
  }
}

bool NovelScene::dismissCover() {
  Dismissable* screen = frontmostDismissable(*this);
  if (screen == nullptr) {
    return false;
  }
  screen->dismiss();
  return true;
}

bool NovelScene::openBacklog() {
  if (frozen) {
    return false;
  }
  cover(&NovelScene::showBacklog);
  return covered;
}

}  // namespace ebrin
