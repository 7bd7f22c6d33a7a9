#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Handler.h"
#include "engine/core/Scene.h"
#include "io/Watchdog.h"
#include "scene/LogScene/LogScene.h"
#include "scene/NovelScene/Rollback.h"
#include "scene/NovelScene/StageDirections.h"
#include "view/AlbumAdapter.h"
#include "view/LineupAdapter.h"
#include "view/TimelineAdapter.h"

class CommentLayer;

namespace tinyxml2 {
class XMLElement;
}
namespace engine {
class FiniteTimeAction;
}

namespace ebrin {

class CommonMenu;
class EndingLayer;
class FacebookButton;
template <class T>
class GalleryHolder;
struct LineupItem;
class ImageLayer;
class ReaderInput;
class ScriptDataManager;
class SelectLayer;
class Slider;
class TwitterButton;
class WordLayer;

// The reading scene. It advances through the scenario with the reading
// cursor: every advance runs the items before the next line or choice,
// records progress (the timeline point's snapshot, the automatic save, the
// album), takes the line's comments, and shows the line or the choice.
// Advances come from a touch on the stage, the auto-mode timer, the end of a
// choice and a restored snapshot.
//
// Children by z-order: stage 0 (tag 0), text window 1 (tag 1), choice menu
// 2, black bands 2 and 3, ending screen 9, comment overlay 9, in-scene menu
// and share buttons 10, covering screens and galleries 100.
//
// Situations: playing a line (stage touch off until its actions end);
// waiting (a touch advances, or the timer in auto mode); choosing (advances
// ignored); frozen (a screen or gallery covers the scene: auto mode off and
// remembered, stage touch off); ending (no item at the cursor).
//
// On a desktop the reader also has keys and the mouse wheel (ReaderInput.h):
// they tap the stage, go back, skip and open the menu through the
// operations under "Reading comforts". A tap during a line's entrance is
// remembered and advances when the line has entered ("kTapCompletesLineKey"
// on: it shows the rest of the line at once instead).
//
// The resume snapshot is an XML text of five elements:
//
//   <ImageLayer state="…the stage's objects…"/>
//   <WordLayer fullscreen="false"/>
//   <AudioEngine filename="asset/sound/bgm/or_milktea.m4a"/>
//   <NovelScene scenarioID="2" wordID="5"/>
//   <ScenarioLuaEngine state="…love values…"/>
//
// written to "auto_save" at every advance, just before line (scenarioID,
// wordID) is shown, and stored with timeline points.
class NovelScene : public engine::Scene,
                   public AlbumAdapter,
                   public TimelineAdapter,
                   public LineupAdapter,
                   public Watchdog::PointListener {
 public:
  static NovelScene* create();
  bool init() override;
  ~NovelScene() override;
  void onEnter() override;
  void onExit() override;

  // --- Reading ---------------------------------------------------------------
  // One advance; ignored while a choice is open.
  void nextWord();
  // A touch began on the stage: advances when auto mode is off, no choice is
  // open and the scene is not frozen.
  void onTouch();
  // The auto-mode timer: advances when auto mode is on and the scene is not frozen.
  void scheduleFunc(float dt);
  // (Re)arms the auto-mode timer from "kTextSpeedKey": 3 − 2 × speed seconds
  // (speed 0 to 1; a negative speed leaves the timer as it is).
  void setTextSpeed(engine::Ref* object);
  // The auto-mode interval of a text speed.
  static float autoModeInterval(float speed);
  void setAutoMode(bool on);
  bool isAutoMode() const { return autoMode; }
  // The stage's touch handling.
  void setTouchEnabled(bool on);
  bool isTouchEnabled() const;
  // A screen or gallery covers the scene (or no longer does).
  void freeze(bool on);
  bool isFrozen() const { return frozen; }
  bool isSelecting() const { return selecting; }
  void setShareEnabled(bool on);
  bool isShareEnabled() const { return shareEnabled; }

  void showWord(tinyxml2::XMLElement* word);
  void showSelect(tinyxml2::XMLElement* select);
  void createEnding();
  void createMenu();

  // A direction element of a line: executed at once, or its action returned.
  engine::FiniteTimeAction* getEffect(tinyxml2::XMLElement* direction);
  void showKuroObi();

  // --- Snapshot ------------------------------------------------------------
  std::string getState();
  // Restores a snapshot and shows its line; false (and nothing changed) when
  // the text does not parse.
  bool setState(const std::string& snapshot);
  void save();
  bool load();

  // --- Galleries ---------------------------------------------------------------
  std::vector<AlbumItem> getAlbumItems() override;
  std::vector<TimelineItem> getTimeLine() override;
  // Restarts reading at a timeline point: its snapshot, later scenarios'
  // points forgotten, the backlog emptied.
  void startAt(const TimelineItem& point) override;
  void onAlbumClose() override;
  void onTimelineClose() override;
  void onLineupClose() override;
  void onPointChanged(std::int32_t oldPoint, std::int32_t newPoint) override;

  // --- The in-scene menu's events ---------------------------------------------
  // The menu starts to open: the scene freezes, and the auto toggle shows
  // the auto mode that reading has (and gets back when the menu closes).
  void onMenuAppear();
  // The menu has closed: the scene unfreezes, unless a screen or gallery
  // opened from the menu still covers it.
  void onMenuHidden();
  // The auto toggle; also the auto mode the menu's closing gives back.
  void onMenuAutoMode(bool on);
  void onMenuComment(bool on);
  void onMenuHistory();
  void onMenuSettings();
  void onMenuTimeline();
  void onMenuAlbum();
  void onMenuLineup();
  void onMenuCredits();
  void onMenuSupport();

  // The covering screens and galleries, added at z-order 100. A gallery
  // opens with a new holder (its entries loaded afresh) unless one of its
  // kind is open already.
  bool showTimelineGallery();
  bool showAlbumGallery();
  bool showLineupGallery();
  bool showBacklog();
  bool showSettings();

  // --- Reading comforts (NovelSceneComforts.cpp) -------------------------------
  // A tap on the stage, as the stage's own touch and the keys that stand for
  // one give it: with the window hidden, shows it again; while the line
  // enters, remembers the tap (or completes the line, as the setting says);
  // else onTouch().
  void tapStage();
  // The line's actions still run (its text or stage directions still entering).
  bool isLineEntering() const { return entering; }
  // Shows the rest of the line at once: every action of its entrance runs to its end.
  void completeLine();
  // Back to the line shown before the one on screen (as far as
  // Rollback::kSteps items back): its snapshot is restored (stage, music,
  // love values, place) and the resume snapshot follows. A choice on the way
  // is passed, and shows again to be chosen anew. False when there is
  // nothing to go back to or the scene is frozen.
  bool rollBack();
  const Rollback& getRollback() const { return rollback; }
  // Skipping: while held (Ctrl) or switched on (the menu), read lines go by
  // quickly; it stops at the first line not read before and at every choice
  // (which also switches the menu's skip off).
  void setSkipHeld(bool on);
  void setSkipMode(bool on);
  bool isSkipping() const { return skipHeld || skipMode; }
  bool isSkipMode() const { return skipMode; }
  // The text window and the comment overlay out of sight until the next input.
  void setWindowHidden(bool hidden);
  bool isWindowHidden() const { return windowHidden; }
  // Opens the in-scene menu, or closes it when it is out.
  void toggleMenu();
  // Sends away the topmost screen or dialog that covers the scene, at any
  // depth (view/Dismissable.h); false when none does.
  bool dismissCover();
  // Opens the backlog over the scene (as its menu item does); false when frozen.
  bool openBacklog();

  // --- For the covering screens, the galleries and tests -----------------------
  const std::vector<LogScene::History>& getHistory() const { return history; }
  WordLayer* getWordLayer() const { return wordLayer; }
  ImageLayer* getImageLayer() const { return imageLayer; }
  CommentLayer* getCommentLayer() const { return commentLayer; }
  SelectLayer* getSelectLayer() const { return selectLayer; }
  CommonMenu* getMenu() const { return menu.get(); }
  Slider* getMenuNode() const { return menuNode; }
  EndingLayer* getEnding() const { return ending; }
  FacebookButton* getFacebookButton() const { return facebookButton; }
  TwitterButton* getTwitterButton() const { return twitterButton; }
  // The gallery last opened of each kind, or none.
  const Handler<GalleryHolder<TimelineItem>>& getTimelineHolder() const { return timelineHolder; }
  const Handler<GalleryHolder<AlbumItem>>& getAlbumHolder() const { return albumHolder; }
  const Handler<GalleryHolder<LineupItem>>& getLineupHolder() const { return lineupHolder; }

  static constexpr std::size_t kHistorySize = 10;
  // The tag of a line's action sequence on the scene.
  static constexpr int kLineActionTag = 0x4c494e45;

  const char* getKind() const override { return "NovelScene"; }

 private:
  // Shows the item at the cursor and steps past it; the ending when there is none.
  void _nextWord();
  // Logs the choice at the cursor as passed over and steps past it.
  void passOverEmptyChoice();
  void saveSnapshot(const std::string& snapshot);
  // One log line of what a restored snapshot put back.
  std::string describeRestore() const;
  // Takes the choice menu, or the ending screen, off the scene, if it is there.
  void removeChoice();
  void removeEnding();
  // Opens a covering screen from the menu: frozen until it closes.
  void cover(bool (NovelScene::*show)());
  void openWebPage(const char* path);
  // A line's last action: touch on again; for the line on screen, a tap
  // remembered meanwhile advances.
  void lineEntered(unsigned line);
  // One beat of skipping.
  void skipStep(float dt);
  void updateSkipTimer();
  // Skipping stopped by the reading itself: the menu's switch goes off.
  void stopSkipMode(const char* reason);

  ScriptDataManager* script = nullptr;
  WordLayer* wordLayer = nullptr;  // children
  ImageLayer* imageLayer = nullptr;
  CommentLayer* commentLayer = nullptr;
  TwitterButton* twitterButton = nullptr;
  FacebookButton* facebookButton = nullptr;
  SelectLayer* selectLayer = nullptr;
  Slider* menuNode = nullptr;  // child
  // The ending screen on show, if any: one at a time, however often the end is reached.
  EndingLayer* ending = nullptr;
  std::unique_ptr<CommonMenu> menu;  // its nodes call it while they are on stage
  StageDirectionTarget directions;
  bool autoMode = false;
  bool selecting = false;
  bool shareEnabled = false;
  bool frozen = false;
  // A screen or gallery opened from the menu still covers the scene.
  bool covered = false;
  std::vector<LogScene::History> history;
  std::unique_ptr<ReaderInput> input;
  Rollback rollback;
  // Counts the lines shown, so that an older line's end (auto mode moves on
  // while it still plays) is not taken for the end of the one on screen.
  unsigned lineSerial = 0;
  bool entering = false;
  bool tapPending = false;
  bool skipHeld = false;
  bool skipMode = false;
  // The line on screen had been read before it showed this time.
  bool shownLineWasRead = false;
  bool windowHidden = false;
  bool commentsWereVisible = false;
  Handler<GalleryHolder<LineupItem>> lineupHolder;
  Handler<GalleryHolder<AlbumItem>> albumHolder;
  Handler<GalleryHolder<TimelineItem>> timelineHolder;
};

}  // namespace ebrin
