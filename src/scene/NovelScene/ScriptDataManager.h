#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/FileUtils.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace ebrin {

// The scenario document ("xml/scenario.xml" of the reader's language) and the
// reading cursor (scenario id, word id): the id of the next line or choice to
// show. The timeline, the album, the scene snapshot and the comments key
// their data by this cursor.
//
//   <scenarios>
//     <scenario id="1"><contents>
//       <word id="1" speaker="…">text and stage directions</word>
//       <evaluate>setLove("Ann", getLove("Ann") + 1)</evaluate>
//       <select id="2"><option target="3">…</option></select>
//       <jump target="2"/>  <jump expression="if getLove('Ann') > 2 then jump(5) end"/>
//     </contents></scenario>
//   </scenarios>
//
// Items without an integer "id" count as id 0 in every lookup. A document
// that cannot be read, has no "scenarios" root or a scenario without
// "contents" is reported once per load; its lookups then find nothing, so
// reading ends at the ending screen.
//
// Main thread only.
class ScriptDataManager {
 public:
  // Created on first use at (1, 1): asks the comment store for the comments
  // of scenario 1, then loads the document (which throws Exception when no
  // scenario document exists for the language or in "common").
  static ScriptDataManager* getInstance();
  static void destroyInstance();

  virtual ~ScriptDataManager();
  ScriptDataManager(const ScriptDataManager&) = delete;
  ScriptDataManager& operator=(const ScriptDataManager&) = delete;

  // (Re)loads the document in the current language; the cursor keeps its
  // ids. The same file, unchanged since it was read, is not read again.
  void setScriptByCurrentLanguage();

  // The first child of the root whose "id" is `id`; logs
  // "scenarioID %d not found." and returns none when there is none.
  tinyxml2::XMLElement* getScenario(int id);
  // The first item of the scenario whose "id" is `wordId`, whatever its
  // name; logs "scenarioID %d, wordID %d not found." and returns none when
  // the scenario or the item is missing.
  tinyxml2::XMLElement* getWord(int scenarioId, int wordId);
  // The item at the cursor.
  tinyxml2::XMLElement* getWord();

  // Steps the cursor to the next item of the scenario.
  void nextWord();
  int getWordID() const { return wordID_; }
  int getScenarioID() const { return scenarioID_; }
  // Cursor moves by choices, scripts and restored snapshots.
  void setCursor(int scenarioId, int wordId);
  void setScenarioID(int scenarioId) { scenarioID_ = scenarioId; }
  void setWordID(int wordId) { wordID_ = wordId; }

  // Runs the items between the item shown last (word id − 1) and the next
  // line or choice: "jump" with "target" moves the cursor to (target, 1) and
  // asks for that scenario's comments; "jump" with "expression" and
  // "evaluate" run their script with jumps applied; the walk stops at a jump
  // made, a "word" or "select", or the end of the scenario.
  void execNonWordElement();

 private:
  ScriptDataManager();

  using ItemIndex = std::unordered_map<int, tinyxml2::XMLElement*>;
  // The items of scenario `id` by id, built on first use after each load.
  const ItemIndex& itemsOf(int id, tinyxml2::XMLElement* scenario);
  // Runs a script of the walk; true when it called jump().
  bool runScript(const tinyxml2::XMLElement& item, const char* code);
  // Logs a fault of the document the first time it is met after a load.
  void reportOnce(const std::string& message);

  static ScriptDataManager* instance_;

  std::int32_t wordID_ = 1;
  std::int32_t scenarioID_ = 1;
  std::unique_ptr<tinyxml2::XMLDocument> document_;
  // The file the document was read from, when it was read without fault.
  std::optional<engine::FileStamp> loaded_;
  std::unordered_map<int, tinyxml2::XMLElement*> scenarios_;
  std::unordered_map<int, ItemIndex> items_;
  std::set<std::string> reported_;
};

}  // namespace ebrin
