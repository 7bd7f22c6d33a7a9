/*
 * Loads the story document, indexes it by id and moves a reading cursor of scenario id and word id
 * through it. Loading fills a map from scenario id to element, while the items of a scenario are
 * indexed only when a lookup first needs them. Both maps hold bare pointers into the loaded
 * document, so they are emptied whenever it is replaced. The walk over non-word items starts from
 * the item just before the cursor, runs jumps and scripts in document order, and leaves the cursor
 * wherever the last jump put it.
 */
#include "scene/NovelScene/ScriptDataManager.h"

#include <tinyxml2.h>

#include <cstring>
#include <limits>

#include "common/Format.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "io/Babel.h"
#include "scene/Comment/CommentManager.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin {

namespace {

constexpr const char* kScenarioPath = "xml/scenario.xml";

// Items and scenarios without an integer "id" count as id 0.
int idOf(const tinyxml2::XMLElement& element) { return element.IntAttribute("id", 0); }

bool named(const tinyxml2::XMLElement& element, const char* name) {
  return std::strcmp(element.Name(), name) == 0;
}

}  // namespace

ScriptDataManager* ScriptDataManager::instance_ = nullptr;

ScriptDataManager* ScriptDataManager::getInstance() {
  if (instance_ == nullptr) {
    // Kept even when the load below throws: the comments of scenario 1 have
    // been asked for already, and a later call must not ask again.
    instance_ = new ScriptDataManager();
    CommentManager::sharedInstance()->requireCommentArray(1);
    instance_->setScriptByCurrentLanguage();
  }
  // After a load that threw, later calls return this instance with no scenarios, and lookups find
  // nothing until setScriptByCurrentLanguage succeeds.
  return instance_;
}

void ScriptDataManager::destroyInstance() {
  delete instance_;
  instance_ = nullptr;
}

// Defaulted here and not in the header, where XMLDocument is only declared: the unique_ptr needs
// the complete type to delete it.
ScriptDataManager::ScriptDataManager() = default;
ScriptDataManager::~ScriptDataManager() = default;

void ScriptDataManager::setScriptByCurrentLanguage() {
  const std::string path = Babel::getInstance()->find(kScenarioPath);
  // The reading scene reloads at every entry; parsing a large novel again
  // when neither the language nor the file has changed would only cost time.
  const std::optional<engine::FileStamp> stamp = engine::FileUtils::getInstance()->getFileStamp(path);
  // Without a stamp there is nothing to compare, so the document is read again.
  if (stamp && loaded_ && *stamp == *loaded_) return;
  // Forgotten before reading, so that a read that throws cannot leave a stamp behind that makes
  // the next call skip the load.
  loaded_.reset();
  XmlFile file = readXmlFile(path);
  // The stamp was taken before the read: if the file changes in between, the next call sees a
  // different stamp and reloads. A file with an error keeps no stamp and is tried again at every
  // call.
  if (file.error.empty()) loaded_ = stamp;
  // Frees the previous document with all its elements. Pointers obtained earlier from getScenario
  // or getWord dangle from here on, and so do those in the two maps until they are cleared below.
  document_ = std::move(file.document);
  scenarios_.clear();
  items_.clear();
  reported_.clear();
  if (!file.error.empty()) {
    reportOnce(file.error);
    return;
  }
  tinyxml2::XMLElement* root = document_->FirstChildElement("scenarios");
  if (root == nullptr) {
    reportOnce(format("%s has no \"scenarios\" element; there is nothing to read", path.c_str()));
    return;
  }
  for (tinyxml2::XMLElement* scenario = root->FirstChildElement(); scenario != nullptr;
       scenario = scenario->NextSiblingElement()) {
    // emplace leaves an existing key alone, so of two scenarios with the same id the earlier one
    // wins. The element's name is not checked.
    scenarios_.emplace(idOf(*scenario), scenario);
  }
}

tinyxml2::XMLElement* ScriptDataManager::getScenario(int id) {
  const auto found = scenarios_.find(id);
  if (found == scenarios_.end()) {
    engine::log("scenarioID %d not found.", id);
    return nullptr;
  }
  return found->second;
}

// The scenario must be the non-null element that belongs to the id, because the result is cached
// under the id alone. The returned reference stays valid while other scenarios are added, since
// unordered_map does not move its elements, but not across a reload.
const ScriptDataManager::ItemIndex& ScriptDataManager::itemsOf(int id, tinyxml2::XMLElement* scenario) {
  const auto known = items_.find(id);
  if (known != items_.end()) return known->second;
  // Created before "contents" is looked for, so a scenario without it is remembered as empty and
  // not searched again.
  ItemIndex& index = items_[id];
  tinyxml2::XMLElement* contents = scenario->FirstChildElement("contents");
  if (contents == nullptr) {
    reportOnce(format("scenario %d (line %d) has no \"contents\" element; it has no lines", id,
                      scenario->GetLineNum()));
    return index;
  }
  for (tinyxml2::XMLElement* item = contents->FirstChildElement(); item != nullptr;
       item = item->NextSiblingElement()) {
    // The earliest item wins here too: items with ids 1, none, 2, 2 give the keys 1, 0 and 2, with
    // 2 leading to the former of the pair.
    index.emplace(idOf(*item), item);
  }
  return index;
}

// A missing scenario leaves two log lines, one from getScenario and one from here.
tinyxml2::XMLElement* ScriptDataManager::getWord(int scenarioId, int wordId) {
  tinyxml2::XMLElement* scenario = getScenario(scenarioId);
  if (scenario != nullptr) {
    const ItemIndex& items = itemsOf(scenarioId, scenario);
    const auto found = items.find(wordId);
    if (found != items.end()) return found->second;
  }
  engine::log("scenarioID %d, wordID %d not found.", scenarioId, wordId);
  return nullptr;
}

tinyxml2::XMLElement* ScriptDataManager::getWord() { return getWord(scenarioID_, wordID_); }

// Adds one without checking that such an item exists: past a last word 9 the cursor stands at 10,
// and getWord() returns null there.
void ScriptDataManager::nextWord() {
  // A script may jump to any word id; the step must not overflow.
  if (wordID_ < std::numeric_limits<std::int32_t>::max()) ++wordID_;
}

void ScriptDataManager::setCursor(int scenarioId, int wordId) {
  scenarioID_ = scenarioId;
  wordID_ = wordId;
}

void ScriptDataManager::reportOnce(const std::string& message) {
  // insert reports true only for a message not yet in the set. The text goes through "%s" because
  // names taken from the document may contain percent signs.
  if (reported_.insert(message).second) engine::logError("%s", message.c_str());
}

bool ScriptDataManager::runScript(const tinyxml2::XMLElement& item, const char* code) {
  if (code == nullptr) {
    reportOnce(format("<%s> at line %d has no script; skipped", item.Name(), item.GetLineNum()));
    return false;
  }
  ScenarioLuaEngine* lua = ScenarioLuaEngine::getInstance();
  // With true the script's jump moves the cursor during the run, so the caller only has to learn
  // whether to stop.
  lua->executeString(code, true);
  return lua->isJumped();
}

void ScriptDataManager::execNonWordElement() {
  // Subtracting 1 from the smallest int would be undefined behaviour, so there the cursor's own id
  // is used.
  const int shownLast = wordID_ == std::numeric_limits<std::int32_t>::min() ? wordID_ : wordID_ - 1;
  tinyxml2::XMLElement* item = nullptr;
  if (tinyxml2::XMLElement* previous = getWord(scenarioID_, shownLast)) {
    item = previous->NextSiblingElement();
  } else if (tinyxml2::XMLElement* scenario = getScenario(scenarioID_)) {
    // At word 1 no item lies before the cursor: the walk starts at the
    // scenario's first child ("contents"), and finds nothing to run there.
    item = scenario->FirstChildElement();
  } else {
    reportOnce(format("the cursor is in scenario %d, which does not exist", scenarioID_));
    return;
  }

  // Siblings are followed in document order, whatever their ids. With word 2, an "evaluate" and
  // word 3 in a row and the cursor at 3, the walk starts at the "evaluate", runs it and stops at
  // word 3. Names not tested below are passed over.
  for (; item != nullptr; item = item->NextSiblingElement()) {
    if (named(*item, "word") || named(*item, "select")) return;
    if (named(*item, "jump")) {
      // A "target" takes precedence over an "expression" on the same element.
      if (item->Attribute("target") != nullptr) {
        const int target = item->IntAttribute("target", 0);
        setCursor(target, 1);
        CommentManager::sharedInstance()->requireCommentArray(target);
        return;
      }
      if (const char* expression = item->Attribute("expression")) {
        // After a jump the remaining siblings belong to the place just left, so they must not run.
        // A condition that did not jump lets the walk go on.
        if (runScript(*item, expression)) return;
      }
    } else if (named(*item, "evaluate")) {
      if (runScript(*item, item->GetText())) return;
    }
  }
}

}  // namespace ebrin
