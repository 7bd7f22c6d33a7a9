/*
 * Runs the reading of a scenario: it takes items from the script one at a time and shows lines,
 * choices or the ending screen. nextWord is the ordinary advance; it records a snapshot of stage,
 * music, cursor and script state, then lets _nextWord show the item and move the cursor past it.
 * setState goes the other way, rebuilding those parts from a snapshot and joining the same path at
 * _nextWord. Taps and the auto mode timer both lead to nextWord, held back by the selecting and
 * frozen flags. Menus and galleries freeze the scene while they are up, and closing them thaws it.
 */
#include "scene/NovelScene/NovelScene.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "common/Format.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/NotificationCenter.h"
#include "engine/render/Sprite.h"
#include "extension/ShareButtons.h"
#include "io/Babel.h"
#include "io/ConfigCenter.h"
#include "io/SettingsKeys.h"
#include "io/Zeredizor.h"
#include "scene/CommonUI/CommonMenu.h"
#include "scene/Comment/CommentLayer.h"
#include "scene/Comment/CommentManager.h"
#include "scene/CommonUI/AlbumGalleryAdapter.h"
#include "scene/CommonUI/LineupGalleryAdapter.h"
#include "scene/CommonUI/TimelineGalleryAdapter.h"
#include "scene/NovelScene/Album.h"
#include "scene/NovelScene/AudioEngine.h"
#include "scene/NovelScene/EndingLayer.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/ReadLines.h"
#include "scene/NovelScene/ReaderInput.h"
#include "scene/NovelScene/ReadingRoute.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/ScriptDataManager.h"
#include "scene/NovelScene/SelectLayer.h"
#include "scene/NovelScene/TimeLine.h"
#include "scene/NovelScene/WordLayer.h"
#include "scene/NovelScene/XmlText.h"
#include "scene/SettingScene/SettingScene.h"
#include "view/GalleryHolder.h"
#include "view/Slider.h"

namespace ebrin {

namespace {

constexpr int kStageZ = 0;
constexpr int kStageTag = 0;
constexpr int kWordZ = 1;
constexpr int kWordTag = 1;
constexpr int kSelectZ = 2;
constexpr int kEndingZ = 9;
constexpr int kCommentZ = 9;
constexpr int kMenuZ = 10;
constexpr int kShareZ = 10;
// Above the menu, the ending and the comments, so a gallery, the backlog or the settings cover
// whatever the scene shows.
constexpr int kCoverZ = 100;

const char* const kAutoModeTimer = "scheduleFunc";

// The auto mode at the moment of the last freeze, for the whole process.
bool savedAutoMode = false;

// Opens a gallery of `holder`'s kind over the scene, with a new holder
// unless one is open already.
template <class T>
void openGallery(Handler<GalleryHolder<T>>& holder, NovelScene* scene) {
  if (holder && holder->isOpen()) {
    return;
  }
  holder = GalleryHolder<T>::create(scene);
  holder->showGallery(scene, kCoverZ);
}

// An open gallery's items hold handles to their holder: taking the gallery
// down lets the holder go with the scene.
template <class T>
void dismissGallery(const Handler<GalleryHolder<T>>& holder) {
  if (holder) {
    holder->dismiss();
  }
}

}  // namespace

NovelScene* NovelScene::create() { return engine::createAutoreleased<NovelScene>(); }

// The registrations made in init refer to this object, so they have to end with it. The removals
// also run when init gave up before it had registered.
NovelScene::~NovelScene() {
  dismissGallery(lineupHolder);
  dismissGallery(albumHolder);
  dismissGallery(timelineHolder);
  Watchdog::getInstance()->unregisterPointListener(*this);
  engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// The order matters towards the end: load or nextWord shows an item at once, so the layers, the
// comment overlay from createMenu and the input must exist by then.
bool NovelScene::init() {
  if (!engine::Scene::init()) {
    return false;
  }
  script = ScriptDataManager::getInstance();
  script->setScriptByCurrentLanguage();

  imageLayer = ImageLayer::create();
  wordLayer = WordLayer::create();
  if (imageLayer == nullptr || wordLayer == nullptr) {
    return false;
  }
  // input is read when a touch arrives, not now; it is created further down.
  imageLayer->setOnTouch([this] {
    // Noted, so that the same touch is not taken again behind the stage.
    input->stageTouched();
    onTouch();
  });
  addChild(imageLayer, kStageZ, kStageTag);
  addChild(wordLayer, kWordZ, kWordTag);
  // What a direction inside a line may act on: getEffect hands this structure to getStageEffect.
  directions.stage = imageLayer;
  directions.setShareEnabled = [this](bool on) { setShareEnabled(on); };

  const ImageLayer::Margins& margins = imageLayer->getMargins();
  wordLayer->setMargins(margins.marginTop, margins.marginBottom, margins.marginLeft, margins.marginRight);
  // Sets the mode it already has once more, now with the margins in place.
  wordLayer->setFullScreen(wordLayer->isFullScreen());

  engine::Sprite* frame = engine::Sprite::create(Babel::getInstance()->find("common_ui/frame.webp"));
  if (frame == nullptr) {
    return false;
  }
  wordLayer->setBackGround(frame, imageLayer->getChildScale());

  createMenu();
  showKuroObi();
  input = std::make_unique<ReaderInput>(*this);

  autoMode = false;
  selecting = false;

  Watchdog::getInstance()->registerPointListener(*this);
  engine::NotificationCenter::getInstance()->addObserver(this, keys::kTextSpeedKey,
                                                         [this](engine::Ref* object) { setTextSpeed(object); });
  // Called once by hand to start the timer; later changes of the setting come through the
  // observer.
  setTextSpeed(nullptr);

  // False means that no usable snapshot was found, and reading begins at the script's present
  // cursor.
  if (!load()) {
    nextWord();
  }
  return true;
}

void NovelScene::onEnter() {
  engine::Scene::onEnter();
  // A language chosen meanwhile shows from the next line on.
  script->setScriptByCurrentLanguage();
}

void NovelScene::onExit() { engine::Scene::onExit(); }

// --- Reading -------------------------------------------------------------------

void NovelScene::nextWord() {
  // While a choice is open neither a tap nor the timer may advance. The option handler calls
  // removeChoice first, which clears the flag.
  if (selecting) {
    return;
  }
  // A choice without options is passed over as if chosen. Looping here
  // rather than calling back keeps a long run of them off the stack; a run
  // that comes round to the same place again ends the reading.
  std::set<std::pair<int, int>> passed;
  // Declared outside the loop because the snapshot of the last round, the item really shown, goes
  // to the rollback.
  std::string snapshot;
  for (;;) {
    // Comes before the ids and the snapshot are read, so whatever these elements change in them is
    // already included.
    script->execNonWordElement();
    const int scenarioId = script->getScenarioID();
    const int wordId = script->getWordID();
    // Taken before the item is shown, while the cursor still points at it. Restoring the snapshot
    // therefore shows this same item again.
    snapshot = getState();
    // Stored only when (scenarioId, wordId) is a timeline point.
    TimeLine::getInstance()->saveNovelScene(scenarioId, wordId, snapshot);
    saveSnapshot(snapshot);
    Album::getInstance()->unLock(scenarioId, wordId);
    // While the line is on screen the cursor is already one past it.
    commentLayer->fetchCurrentComment(wordId + 1);
    if (!SelectLayer::isEmpty(script->getWord())) break;
    // emplace reports false for a place already in the set. If a choice at (3, 7) without options
    // leads back to (3, 7), the second visit ends the reading instead of looping for ever.
    if (!passed.emplace(scenarioId, wordId).second) {
      engine::logWarning("NovelScene::nextWord: choices without options lead back to choice %d of scenario %d; "
                         "the reading ends here",
                         wordId, scenarioId);
      setAutoMode(false);
      createEnding();
      return;
    }
    passOverEmptyChoice();
  }
  const tinyxml2::XMLElement* item = script->getWord();
  // The flag is true for a line and false for a choice or the end of the script, where item is
  // null.
  rollback.push(std::move(snapshot), item != nullptr && std::strcmp(item->Name(), "word") == 0);
  _nextWord();
}

// The warning comes before the move, while the cursor still names the choice.
void NovelScene::passOverEmptyChoice() {
  engine::logWarning("NovelScene: choice %d of scenario %d has no option; passed over", script->getWordID(),
                     script->getScenarioID());
  script->nextWord();
}

// Shows the item at the cursor without saving anything, so setState can use it too. At the end of
// the script the cursor stays where it is, and a later call ends up at the ending again.
void NovelScene::_nextWord() {
  tinyxml2::XMLElement* item = script->getWord();
  if (item == nullptr) {
    setAutoMode(false);
    createEnding();
    return;
  }
  if (std::strcmp(item->Name(), "word") == 0) {
    ReadingRoute::getInstance()->reachItem(script->getScenarioID(), script->getWordID());
    showWord(item);
  } else if (SelectLayer::isEmpty(item)) {
    // A restored place on such a choice (an advance never stops at one).
    passOverEmptyChoice();
    // nextWord goes on from the moved cursor and does its own step past the item it shows;
    // returning here avoids a second one.
    nextWord();
    return;
  } else if (std::strcmp(item->Name(), "select") == 0) {
    ReadingRoute::getInstance()->reachItem(script->getScenarioID(), script->getWordID());
    showSelect(item);
  }
  // From here on the cursor is one past the item on screen, so code that needs the item's own ids
  // must read them earlier.
  script->nextWord();
}

// Taps are ignored in auto mode, where the timer does the advancing.
void NovelScene::onTouch() {
  if (!autoMode && !selecting && !frozen) {
    nextWord();
  }
}

// The timer keeps running with auto mode off; its ticks simply do nothing. A tick during a choice
// is stopped in nextWord.
void NovelScene::scheduleFunc(float) {
  if (autoMode && !frozen) {
    nextWord();
  }
}

// Speed 0 gives 3, 0.5 gives 2 and 1 gives 1; a speed of 2 is cut to 1 and gives 1 as well.
float NovelScene::autoModeInterval(float speed) {
  // Speeds beyond the settings' range must not turn the timer into a per-frame one.
  return 3.f - 2.f * std::min(speed, 1.f);
}

// The argument is not used, the speed is read from the settings, so init may pass null. A negative
// speed leaves the timer as it was.
void NovelScene::setTextSpeed(engine::Ref*) {
  const float speed = ConfigCenter::getInstance()->getTextSpeed();
  if (speed < 0) {
    return;
  }
  const float interval = autoModeInterval(speed);
  engine::logDebug("Text Speed: %f", interval);
  schedule([this](float dt) { scheduleFunc(dt); }, interval, kAutoModeTimer);
}

// Sets just the flag that scheduleFunc checks; the timer itself is not touched.
void NovelScene::setAutoMode(bool on) { autoMode = on; }

void NovelScene::setTouchEnabled(bool on) { imageLayer->setTouchEnabled(on); }

bool NovelScene::isTouchEnabled() const { return imageLayer->isTouchEnabled(); }

void NovelScene::freeze(bool on) {
  // Repeated calls must do nothing: a second freeze would otherwise save the auto mode that the
  // first one has just switched off, and closing the menu could not bring it back.
  if (on == frozen) {
    return;
  }
  frozen = on;
  if (on) {
    // Saved before it is switched off. The variable belongs to the process, not to this scene.
    savedAutoMode = autoMode;
    setAutoMode(false);
    setTouchEnabled(false);
  } else {
    // Thawing also ends any cover, so that the next closing of the menu thaws the scene normally.
    covered = false;
    setAutoMode(savedAutoMode);
    setTouchEnabled(true);
  }
}

// The buttons are made on the first call, even one that hides them, and stay children of the
// scene; later calls change their visibility alone.
void NovelScene::setShareEnabled(bool on) {
  if (facebookButton == nullptr) {
    const std::string text = Babel::getInstance()->text("share_text");
    facebookButton = FacebookButton::create(text);
    twitterButton = TwitterButton::create(text);
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    const float scale = imageLayer->getChildScale();
    const struct {
      Button* button;
      float y;
    } placements[] = {{facebookButton, size.height / 2 + 150 * scale}, {twitterButton, size.height / 2 + 50 * scale}};
    for (const auto& placement : placements) {
      placement.button->setScale(scale);
      const float width = placement.button->getContentSize().width;
      // Near the right edge: with a width of 960 and a button 200 wide, x is 930 - 50 = 880. The
      // buttons sit 150 and 50 scaled units above the middle.
      placement.button->setPosition(engine::Vec2(size.width * 31 / 32 - width / 4, placement.y));
      addChild(placement.button, kShareZ);
    }
  }
  shareEnabled = on;
  facebookButton->setVisible(on);
  twitterButton->setVisible(on);
}

// Plays the line as one sequence of actions in the order of the XML nodes, so a direction between
// two pieces of text runs between them. Touches on the stage stay off from here, and the sequence
// ends with a call of lineEntered.
void NovelScene::showWord(tinyxml2::XMLElement* word) {
  setTouchEnabled(false);
  entering = true;
  tapPending = false;
  // markRead both records the line and answers, so it is called once per showing; false is taken
  // to mean that the line was read before.
  shownLineWasRead = !ReadLines::getInstance()->markRead(script->getScenarioID(), script->getWordID());
  const char* speaker = word->Attribute("speaker");
  const engine::Color3B color = parseColor(word->Attribute("speaker_color"));
  // A line without the attribute keeps the mode of the line before it, which is why the mode is
  // part of the snapshot.
  if (word->Attribute("fullscreen") != nullptr) {
    wordLayer->setFullScreen(word->BoolAttribute("fullscreen"));
  }
  wordLayer->setSpeaker(speaker != nullptr ? speaker : "", color);
  wordLayer->clearWord();

  std::vector<engine::FiniteTimeAction*> actions;
  std::string text;
  for (tinyxml2::XMLNode* node = word->FirstChild(); node != nullptr; node = node->NextSibling()) {
    if (const tinyxml2::XMLText* piece = node->ToText()) {
      // Gathered beside the actions for the history; the directions leave no trace in it.
      text += piece->Value();
      actions.push_back(wordLayer->getWordAction(piece->Value()));
    } else if (tinyxml2::XMLElement* direction = node->ToElement()) {
      // A direction may yield no action, in which case nothing is put into the sequence.
      if (engine::FiniteTimeAction* action = getEffect(direction)) {
        actions.push_back(action);
      }
    } else {
      engine::logDebug("%s", node->Value());
    }
  }
  // The sequence runs on this scene, so it cannot outlive it.
  actions.push_back(engine::CallFunc::create([this, line = ++lineSerial] { lineEntered(line); }));
  // Never built from an empty list: even a line without content has the closing call. That call
  // carries the line's own number by value, so it still names this line if another has begun
  // since.
  engine::Action* sequence = engine::Sequence::create(actions);
  sequence->setTag(kLineActionTag);
  runAction(sequence);

  history.push_back({color, WordLayer::replaceName(speaker), WordLayer::replaceName(text.c_str())});
  // One entry is added per line, so dropping the oldest one is enough to keep the limit.
  if (history.size() > kHistorySize) {
    history.erase(history.begin());
  }
}

// The layer's callback takes the choice down before it advances, since nextWord returns at once
// while selecting is set. The cursor has already been moved past the choice by _nextWord.
void NovelScene::showSelect(tinyxml2::XMLElement* select) {
  selecting = true;
  selectLayer = SelectLayer::create();
  selectLayer->setOptions(select, [this](int) {
    removeChoice();
    nextWord();
  });
  addChild(selectLayer, kSelectZ);
}

void NovelScene::createEnding() {
  setTouchEnabled(false);
  // Reaching the end again (the stage takes touches once a menu has closed)
  // keeps the screen already shown rather than dimming the scene once more.
  if (ending != nullptr) {
    return;
  }
  ending = EndingLayer::create();
  // A gallery opened from here replaces the ending screen; the stage takes touches again.
  const auto leaveFor = [this](bool (NovelScene::*show)()) {
    // The ending screen is removed after the gallery has opened, and stays if show returns false.
    if ((this->*show)()) {
      removeEnding();
      setTouchEnabled(true);
    }
  };
  // leaveFor is copied into both callbacks, because the local itself ends with this function.
  ending->setOnTimelineButton([leaveFor] { leaveFor(&NovelScene::showTimelineGallery); });
  ending->setOnLineupButton([leaveFor] { leaveFor(&NovelScene::showLineupGallery); });
  addChild(ending, kEndingZ);
}

// Clears the pointer and the flag together: selecting is true exactly while a choice layer is
// held. With no choice open it does nothing, so startAt can call it blindly.
void NovelScene::removeChoice() {
  if (selectLayer == nullptr) {
    return;
  }
  removeChild(selectLayer, true);
  selectLayer = nullptr;
  selecting = false;
}

void NovelScene::removeEnding() {
  if (ending == nullptr) {
    return;
  }
  removeChild(ending, true);
  // Lets createEnding build a new screen the next time the end is reached.
  ending = nullptr;
}

void NovelScene::createMenu() {
  // The overlay first: the comment toggle applies its initial state to it.
  commentLayer = CommentLayer::create();
  commentLayer->setVisible(ConfigCenter::getInstance()->isCommentEnabled());
  addChild(commentLayer, kCommentZ);

  menu = CommonMenu::create();
  menu->onMenuAppear = [this] { onMenuAppear(); };
  menu->onMenuHidden = [this] { onMenuHidden(); };
  menu->onAutoModeButtonStateChanged = [this](bool on) { onMenuAutoMode(on); };
  menu->onSkipButtonStateChanged = [this](bool on) { setSkipMode(on); };
  menu->onCommentButtonStateChanged = [this](bool on) { onMenuComment(on); };
  menu->onHistoryButtonClicked = [this] { onMenuHistory(); };
  menu->onTimelineButtonClicked = [this] { onMenuTimeline(); };
  menu->onAlbumButtonClicked = [this] { onMenuAlbum(); };
  menu->onLineupButtonClicked = [this] { onMenuLineup(); };
  menu->onSettingsButtonClicked = [this] { onMenuSettings(); };
  menu->onCreditsButtonClicked = [this] { onMenuCredits(); };
  menu->onSupportButtonClicked = [this] { onMenuSupport(); };
  // Built after the callbacks are set, so that one called during the building arrives.
  menuNode = menu->createNode(this);
  addChild(menuNode, kMenuZ);
}

engine::FiniteTimeAction* NovelScene::getEffect(tinyxml2::XMLElement* direction) {
  return getStageEffect(direction, directions);
}

// Qualified, since the plain name would find this member and not the free function.
void NovelScene::showKuroObi() { ebrin::showKuroObi(this); }

// --- Snapshot ------------------------------------------------------------------

std::string NovelScene::getState() {
  // The snapshot is a row of top-level elements without a common root. setState looks them up by
  // the same element and attribute names, so a change here needs the same change there.
  tinyxml2::XMLDocument document;
  tinyxml2::XMLElement* stage = document.NewElement("ImageLayer");
  stage->SetAttribute("state", imageLayer->getState().c_str());
  document.InsertEndChild(stage);
  tinyxml2::XMLElement* window = document.NewElement("WordLayer");
  window->SetAttribute("fullscreen", wordLayer->isFullScreen());
  document.InsertEndChild(window);
  tinyxml2::XMLElement* sound = document.NewElement("AudioEngine");
  sound->SetAttribute("filename", AudioEngine::getInstance()->currentBGM().c_str());
  document.InsertEndChild(sound);
  tinyxml2::XMLElement* cursor = document.NewElement("NovelScene");
  // The cursor is recorded as it stands at the call: at the item itself when nextWord asks, one
  // past it once the item is shown.
  cursor->SetAttribute("scenarioID", script->getScenarioID());
  cursor->SetAttribute("wordID", script->getWordID());
  document.InsertEndChild(cursor);
  tinyxml2::XMLElement* loves = document.NewElement("ScenarioLuaEngine");
  loves->SetAttribute("state", ScenarioLuaEngine::getInstance()->getState().c_str());
  document.InsertEndChild(loves);
  return printXml(document);
}

// Text that does not parse, an empty string included, is refused before anything is changed.
// Missing elements fall back to an empty stage and music, no full screen and the cursor (0, 0).
bool NovelScene::setState(const std::string& snapshot) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(snapshot.c_str(), snapshot.size()) != tinyxml2::XML_SUCCESS) {
    return false;
  }
  imageLayer->setState(attributeOrEmpty(document.FirstChildElement("ImageLayer"), "state"));
  const tinyxml2::XMLElement* window = document.FirstChildElement("WordLayer");
  wordLayer->setFullScreen(window != nullptr && window->BoolAttribute("fullscreen"));
  AudioEngine::getInstance()->playBGM(attributeOrEmpty(document.FirstChildElement("AudioEngine"), "filename"), true);
  const tinyxml2::XMLElement* cursor = document.FirstChildElement("NovelScene");
  const int scenarioId = cursor != nullptr ? cursor->IntAttribute("scenarioID") : 0;
  const int wordId = cursor != nullptr ? cursor->IntAttribute("wordID") : 0;
  const tinyxml2::XMLElement* loves = document.FirstChildElement("ScenarioLuaEngine");
  // Without a saved state the engine keeps the values it has, unlike the parts above, which are
  // reset.
  if (loves != nullptr && loves->Attribute("state") != nullptr) {
    ScenarioLuaEngine::getInstance()->setState(loves->Attribute("state"));
  }
  // Set before the log line and the comment request, which speak of the restored place, and before
  // _nextWord moves the cursor on.
  script->setCursor(scenarioId, wordId);
  engine::log("%s", describeRestore().c_str());
  CommentManager::sharedInstance()->requireCommentArray(scenarioId);
  // Not nextWord: the snapshot was taken after the elements before this item had run, so they must
  // not run again, and restoring should add no snapshot of its own.
  _nextWord();
  return true;
}

// Builds one line for the log, with pairs separated by spaces, such as "loves [a=1 b=2]". It has
// to be called before the restored item is shown, as the cursor then moves.
std::string NovelScene::describeRestore() const {
  std::string stage;
  for (const auto& [name, object] : imageLayer->getLayers()) {
    stage += (stage.empty() ? "" : " ") + name + ":" + object->getCurrentKey();
  }
  std::string loves;
  for (const auto& [name, point] : ScenarioLuaEngine::getInstance()->getLoves()) {
    loves += (loves.empty() ? "" : " ") + name + "=" + std::to_string(point);
  }
  return format("restored (%d, %d): stage [%s] music [%s] loves [%s]", script->getScenarioID(), script->getWordID(),
                stage.c_str(), AudioEngine::getInstance()->currentBGM().c_str(), loves.c_str());
}

void NovelScene::save() { saveSnapshot(getState()); }

void NovelScene::saveSnapshot(const std::string& snapshot) { ConfigCenter::getInstance()->setAutoSave(snapshot); }

bool NovelScene::load() {
  const std::string snapshot = ConfigCenter::getInstance()->getAutoSave();
  if (setState(snapshot)) {
    // setState has shown the item by now, so selecting tells whether it is a choice; a choice gets
    // false, as in nextWord.
    rollback.push(snapshot, !selecting);
    return true;
  }
  // An empty string just means that nothing was saved and needs no warning.
  if (!snapshot.empty()) {
    engine::logWarning("NovelScene::load: the saved place (\"auto_save\") does not parse; reading starts from the "
                       "beginning");
  }
  return false;
}

// --- Galleries -------------------------------------------------------------------

std::vector<AlbumItem> NovelScene::getAlbumItems() { return Album::getInstance()->getAlbumItems(); }

std::vector<TimelineItem> NovelScene::getTimeLine() { return TimeLine::getInstance()->getTimeLine(); }

// Clears what belongs to the old reading before the new place is shown: an open choice would block
// the advance, and the history and rollback would lead back to lines of another route.
void NovelScene::startAt(const TimelineItem& point) {
  setAutoMode(false);
  removeChoice();
  // Reading goes on from the point: an ending screen on show (the timeline
  // opened from the menu at the end) must not stay over it.
  removeEnding();
  setShareEnabled(false);
  history.clear();
  rollback.clear();
  stopSkipMode("a restart from the timeline");
  TimeLine* timeline = TimeLine::getInstance();
  // Fetched before rollBack changes the timeline, so the result cannot depend on what that call
  // does to the stored points.
  const std::string snapshot = timeline->loadNovelScene(point.scenarioId, point.wordId);
  timeline->rollBack(point.scenarioId, point.wordId);
  setState(snapshot);
  if (timelineHolder) {
    timelineHolder->close();
  }
}

// Ends the freeze that cover began. A gallery opened from the ending screen involves no freeze by
// cover; if the scene is not frozen, freeze returns at once.
void NovelScene::onAlbumClose() { freeze(false); }

void NovelScene::onTimelineClose() { freeze(false); }

void NovelScene::onLineupClose() { freeze(false); }

void NovelScene::onPointChanged(std::int32_t, std::int32_t) {}

// True also when the gallery was open already. The show functions share this signature so that
// cover and the ending screen can take them as member pointers.
bool NovelScene::showTimelineGallery() {
  openGallery(timelineHolder, this);
  return true;
}

bool NovelScene::showAlbumGallery() {
  openGallery(albumHolder, this);
  return true;
}

bool NovelScene::showLineupGallery() {
  openGallery(lineupHolder, this);
  return true;
}

bool NovelScene::showBacklog() {
  LogScene* backlog = LogScene::create();
  backlog->setHistory(history);
  addChild(backlog, kCoverZ);
  return true;
}

bool NovelScene::showSettings() {
  addChild(SettingScene::create(), kCoverZ);
  return true;
}

// --- The in-scene menu's events --------------------------------------------------

void NovelScene::onMenuAppear() {
  // Comes first, because it brings savedAutoMode up to date for the toggle below.
  freeze(true);
  // Auto reading may have gone off without the toggle since the panel was
  // last out (the end, a restart): it shows what the menu's closing gives back.
  menu->setAutoState(savedAutoMode);
}

void NovelScene::onMenuHidden() {
  // When the menu went away for a gallery or another cover, the scene stays frozen; closing the
  // cover thaws it instead.
  if (!covered) {
    freeze(false);
  }
}

// The toggle is used while the menu has the scene frozen, so the saved value has to change too or
// thawing would undo the choice. The timer still waits for the thaw.
void NovelScene::onMenuAutoMode(bool on) {
  setAutoMode(on);
  savedAutoMode = on;
}

void NovelScene::onMenuComment(bool on) {
  if (commentLayer != nullptr) {
    commentLayer->setVisible(on);
  }
}

// The menu has usually frozen the scene already, and then the call changes nothing. covered is set
// from the result: if nothing was shown, the closing of the menu thaws the scene.
void NovelScene::cover(bool (NovelScene::*show)()) {
  freeze(true);
  covered = (this->*show)();
}

void NovelScene::onMenuHistory() { cover(&NovelScene::showBacklog); }

void NovelScene::onMenuSettings() { cover(&NovelScene::showSettings); }

void NovelScene::onMenuTimeline() { cover(&NovelScene::showTimelineGallery); }

void NovelScene::onMenuAlbum() { cover(&NovelScene::showAlbumGallery); }

void NovelScene::onMenuLineup() { cover(&NovelScene::showLineupGallery); }

// Does not go through cover, so the scene thaws as soon as the menu is hidden.
void NovelScene::openWebPage(const char* path) { Zeredizor::showApiPage(path); }

void NovelScene::onMenuCredits() { openWebPage("/api/webview/credit.php"); }

void NovelScene::onMenuSupport() { openWebPage("/api/webview/contact.php"); }

}  // namespace ebrin
