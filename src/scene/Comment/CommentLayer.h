#pragma once

#include "common/ObjPtr.h"
#include "engine/core/Layer.h"
#include "engine/core/Value.h"

namespace engine {
class ClippingNode;
class Label;
class MenuItemImage;
}  // namespace engine

namespace ebrin {
class NovelScene;
}

// The flowing comments of the reading scene (main thread only). Other
// readers' comments on the line on screen run from right to left through a
// bar at the top of the screen, one after another in a single lane, at
// 200 points per second (times the layout scale), in a loop for as long as
// the line stays on screen. Tapping the bar opens the comment list screen
// (AllCommentLayer) over the scene.
//
// The reading scene owns the overlay (its child at z 9) and calls
// fetchCurrentComment before each line with the word id the cursor holds
// while that line is shown. The overlay also takes the cursor's line again
// when the store announces a finished download ("Comment_Download_Finished"),
// while it is on the stage.
//
// Comments flow in every language while "kUniversalCommentKey" is on (the
// default), else only those in the reader's language.
//
// The flow goes on while the overlay is hidden (the in-scene switch, or the
// list screen open): shown again, it shows the labels where they have got to.
//
// Opening the list freezes the reading scene from the tap on the bar until
// the list closes (unless something else had frozen it already), so that the
// line listed is the line the reader commented on. A second tap while the
// list is opening or open opens nothing.
//
// Children: the bar's menu (z 0: the comment button, the straight bar, the
// round bar) and the clipping node of the flowing labels (z 1), whose
// stencil is the straight bar.
class CommentLayer : public engine::Layer {
 public:
  static CommentLayer* create();
  bool init() override;
  ~CommentLayer() override;
  void onEnter() override;
  void onExit() override;

  // Makes `wordId` the current line and restarts the flow with its comments:
  // the labels flowing vanish at once, and the line's first comment is
  // launched on the next tick.
  void fetchCurrentComment(int wordId);
  // Observer of "Comment_Download_Finished": the cursor's line again.
  void firstCommentRead(engine::Ref* object);
  // The flow step, every 0.1 seconds: launches the next comment once the
  // tail of the last one has come to within one step of the launch point.
  void timer(float dt);
  // The button and both bar pieces: opens the list screen 0.5 s later.
  void onTouchCommentButton(engine::Ref* sender);
  // Adds the list screen to the reading scene (z 99) and hides the overlay.
  void replaceToAllCommentLayer();
  // The list screen has closed: the overlay shows again, the scene thaws.
  void returnFromAllCommentLayer();
  // Re-reads "kUniversalCommentKey"; the next launch takes the first
  // comment of the list now in use.
  void changeUniversalState();
  // End of a label's flight: the oldest flowing label goes.
  void deleteCommentFromShowingArray(engine::Node* label);

  // The current line's comments (copies of the store's records), those of
  // them in the reader's language (kept while the universal flag is off),
  // and the list that flows.
  engine::Array* getComments() const { return comments_.get(); }
  engine::Array* getLanguageComments() const { return languageComments_.get(); }
  engine::Array* getCommentsInUse() const;
  // The labels flowing, oldest first.
  engine::Array* getShowingLabels() const { return showing_.get(); }
  int getCurrentWordId() const { return wordId_; }
  bool isUniversal() const { return universal_; }
  // Where the tail of the last launched label has got to, as the flow
  // step tracks it.
  double getNextLaunchPosition() const { return nextLaunch_; }
  int getCycleIndex() const { return cycleIndex_; }
  // From the tap on the bar until the list screen closes.
  bool isListOpen() const { return listOpen_; }
  engine::MenuItemImage* getCommentButton() const { return button_; }
  engine::MenuItemImage* getStraightBar() const { return straightBar_; }
  engine::MenuItemImage* getRoundBar() const { return roundBar_; }
  engine::ClippingNode* getClippingNode() const { return clipping_; }

  static constexpr float kStepSeconds = 0.1f;
  // Points per second at a layout scale of 1.
  static constexpr float kSpeed = 200.f;

  const char* getKind() const override { return "CommentLayer"; }

 private:
  void observeDownloads();
  void refillLanguageList();
  double launchLimit() const;
  ebrin::NovelScene* readingScene() const;

  ebrin::ObjPtr<engine::Array> comments_;
  ebrin::ObjPtr<engine::Array> languageComments_;
  ebrin::ObjPtr<engine::Array> showing_;
  engine::ClippingNode* clipping_ = nullptr;  // children (the bar pieces are the menu's)
  engine::MenuItemImage* button_ = nullptr;
  engine::MenuItemImage* straightBar_ = nullptr;
  engine::MenuItemImage* roundBar_ = nullptr;
  int cycleIndex_ = 0;
  double nextLaunch_ = 0;
  bool universal_ = true;
  float scale_ = 1;
  int wordId_ = 0;
  bool listOpen_ = false;
  // The tap on the bar froze the reading scene; the list's closing thaws it.
  bool frozeScene_ = false;
};
