#pragma once
// The slide-out menu of the reading scene: a menu button at the left edge
// pulls out a panel with the name plate and the items (auto reading,
// skipping read lines, comments, backlog, timeline, album, lineup, settings, credits, support).
// The menu decides nothing: each item calls a handler its owner installs,
// and it tells the owner when the panel starts to come out and when it has
// closed. Main thread.
//
// Ownership: the owner holds the CommonMenu (exclusively) for as long as the
// nodes built by createNode exist, since the item callbacks look the
// handlers up on this object at the moment of the call. The nodes live in
// the scene graph.

#include <functional>
#include <memory>

namespace engine {
class Node;
}

namespace ebrin {

class CheckButton;
class Slider;

class CommonMenu {
 public:
  using Toggled = std::function<void(bool)>;
  using Clicked = std::function<void()>;

  // A menu whose handlers all do nothing.
  static std::unique_ptr<CommonMenu> create();

  // Builds the panel, the menu button and the items and returns the
  // slide-out node for the caller to add to its scene. The two toggles apply
  // their initial states through the handlers installed by then: auto off,
  // comments as "kCommentKey" says. A missing picture throws Exception.
  Slider* createNode(engine::Node* parent);

  // Set by the owner; an item first makes the panel start closing, then
  // calls its handler at once. The comment toggle also stores its state
  // under "kCommentKey".
  Toggled onAutoModeButtonStateChanged;
  Toggled onSkipButtonStateChanged;
  Toggled onCommentButtonStateChanged;
  Clicked onHistoryButtonClicked;
  Clicked onTimelineButtonClicked;
  Clicked onAlbumButtonClicked;
  Clicked onLineupButtonClicked;
  Clicked onSettingsButtonClicked;
  Clicked onCreditsButtonClicked;
  Clicked onSupportButtonClicked;
  // The panel has closed completely.
  Clicked onMenuHidden;
  // The menu button was touched: the panel starts to come out.
  Clicked onMenuAppear;

  // Each puts the do-nothing handler back.
  void removeOnAutoModeButtonStateChanged();
  void removeOnSkipButtonStateChanged();
  void removeOnCommentButtonStateChanged();
  void removeOnHistoryButtonClicked();
  void removeOnTimelineButtonClicked();
  void removeOnAlbumButtonClicked();
  void removeOnLineupButtonClicked();
  void removeOnSettingsButtonClicked();
  void removeOnCreditsButtonClicked();
  void removeOnSupportButtonClicked();
  void removeOnMenuHidden();
  void removeOnMenuAppear();

  // Show a toggle on or off without calling its handler: the owner's state
  // changed by itself (auto reading switched off at the end, skipping
  // stopped at a choice or a line not read before).
  void setAutoState(bool on);
  void setSkipState(bool on);

  CommonMenu(const CommonMenu&) = delete;
  CommonMenu& operator=(const CommonMenu&) = delete;

 private:
  CommonMenu();

  void showState(CheckButton* item, bool on);

  CheckButton* autoItem = nullptr;  // in the node tree, which this outlives
  CheckButton* skipItem = nullptr;
  // A state being shown, not chosen: the toggles' handlers stay silent.
  bool showingState = false;
};

}  // namespace ebrin
