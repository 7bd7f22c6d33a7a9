/*
 * Checks how the script cursor, a scenario ID with a word ID, moves through a scenario document,
 * what lookups return and what a reload or a broken document does. A test first picks a fixture or
 * writes its own package, because the first call of script() creates the manager and reads the
 * document. It then advances as a reader would: execNonWordElement runs scripts and jumps, getWord
 * takes the item at the cursor, and nextWord steps past it. What the scripts did is read back from
 * the loves of the Lua engine, a singleton that outlives the single cases of a loop.
 */
#include "scene/NovelScene/ScriptDataManager.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <filesystem>

#include "common/Exception.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/PackageTest.h"

namespace ebrin {
namespace {

class ScriptDataManagerTest : public testing::PackageTest {
 protected:
  ScriptDataManager* script() { return ScriptDataManager::getInstance(); }

  // A name that the engine does not hold reads as 0, so a case in which no script runs can simply
  // expect 0.
  int love(const std::string& name) {
    const auto& loves = ScenarioLuaEngine::getInstance()->getLoves();
    const auto found = loves.find(name);
    return found == loves.end() ? 0 : found->second;
  }

  // One advance as the reading scene makes it: the walk, then the item at
  // the cursor, and the step past it when there is one.
  tinyxml2::XMLElement* advance() {
    // The walk has to come first: a jump in it moves the cursor, and getWord then reads at the new
    // place.
    script()->execNonWordElement();
    tinyxml2::XMLElement* item = script()->getWord();
    // Without an item the cursor stays where it is, so advancing again at the end of a scenario
    // does not push the word ID further.
    if (item != nullptr) script()->nextWord();
    return item;
  }
};

TEST_F(ScriptDataManagerTest, StartsAtTheFirstLine) {
  useFixture("script/walk");
  EXPECT_EQ(script()->getScenarioID(), 1);
  EXPECT_EQ(script()->getWordID(), 1);
  tinyxml2::XMLElement* first = advance();
  // Stops the test on null, since the next line reads through the pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetText(), "one");
  EXPECT_EQ(script()->getWordID(), 2);
}

TEST_F(ScriptDataManagerTest, TheWalkBetweenTwoLines) {
  useFixture("script/walk");
  struct Case {
    const char* rule;
    int scenario, word;  // the cursor before the walk
    int toScenario, toWord;
    int order;  // the digits of the scripts that ran, in order
  };
  // Each row is one walk from a set cursor. In scenario 3 a start at word 3 ends at word 3 with
  // order 123, so three scripts ran in turn and none moved the cursor. In scenario 6 the start
  // matters: from word 1 only script 6 runs, from word 2 scripts 5 and 6 give 56.
  const Case cases[] = {
      {"an evaluate before a choice", 1, 3, 1, 3, 1},
      {"a jump with a target", 2, 6, 7, 1, 0},
      {"an expression that jumps", 3, 2, 4, 3, 0},
      {"empty jump, unknown element, expression, two evaluates", 3, 3, 3, 3, 123},
      {"word 1 skips the first item without an id", 6, 1, 6, 1, 6},
      {"past word 1 both evaluates run", 6, 2, 6, 2, 56},
      {"an item without an id before word 1", 8, 1, 8, 1, 0},
      {"word 1 without items lacking an id", 9, 1, 9, 1, 0},
      {"a jump in a failed script stops the walk", 10, 2, 10, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    // The engine is shared by all rows, so its state is set again before each one; digits left in
    // "order" by one row would otherwise spoil the next.
    ScenarioLuaEngine::getInstance()->setState("");
    script()->setCursor(c.scenario, c.word);
    script()->execNonWordElement();
    EXPECT_EQ(script()->getScenarioID(), c.toScenario);
    EXPECT_EQ(script()->getWordID(), c.toWord);
    EXPECT_EQ(love("order"), c.order);
  }
}

TEST_F(ScriptDataManagerTest, AdvancingAcrossAJumpShowsTheTargetsFirstLine) {
  useFixture("script/walk");
  // The first advance shows word 5 and steps to word 6. The walk of the second one meets the jump
  // there, lands on word 1 of scenario 7, shows it and steps on, which leaves the cursor at (7,
  // 2).
  script()->setCursor(2, 5);
  ASSERT_NE(advance(), nullptr);  // word 5
  tinyxml2::XMLElement* next = advance();
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->GetText(), "seven");
  EXPECT_EQ(script()->getScenarioID(), 7);
  EXPECT_EQ(script()->getWordID(), 2);

  // The jump made by the expression lands on word 3 of scenario 4, so the line shown is that one
  // and not the first of its scenario.
  script()->setCursor(3, 2);
  next = advance();
  ASSERT_NE(next, nullptr);
  EXPECT_STREQ(next->GetText(), "four-three");
}

TEST_F(ScriptDataManagerTest, LookupsThatFindNothing) {
  useFixture("script/walk");
  // Creates the manager before the log is cleared, so that the exact comparisons below see lines
  // of the lookups alone and none from loading.
  script();
  logs().clear();
  // A missing scenario gives two lines, one for the scenario and one for the word; a missing word
  // in a scenario that exists gives only the second kind.
  EXPECT_EQ(script()->getWord(99, 1), nullptr);
  EXPECT_EQ(logs().texts(),
            (std::vector<std::string>{"scenarioID 99 not found.", "scenarioID 99, wordID 1 not found."}));

  logs().clear();
  EXPECT_EQ(script()->getWord(1, 4), nullptr);
  EXPECT_EQ(logs().texts(), (std::vector<std::string>{"scenarioID 1, wordID 4 not found."}));

  // Any element name counts; the first item without an id is id 0.
  ASSERT_NE(script()->getWord(1, 3), nullptr);
  EXPECT_STREQ(script()->getWord(1, 3)->Name(), "select");
  ASSERT_NE(script()->getWord(1, 0), nullptr);
  EXPECT_STREQ(script()->getWord(1, 0)->Name(), "evaluate");

  // Past the last line reading ends.
  script()->setCursor(7, 1);
  // Scenario 7 has a single line. The first advance takes it and moves to word 2; the second finds
  // nothing and leaves the cursor at 2.
  ASSERT_NE(advance(), nullptr);
  EXPECT_EQ(advance(), nullptr);
  EXPECT_EQ(script()->getWordID(), 2);
}

TEST_F(ScriptDataManagerTest, AReloadKeepsTheCursorAndChangesTheLanguage) {
  useWrittenPackage();
  // Both languages use the same scenario and word IDs, so the cursor (1, 2) names a line in either
  // document.
  writeFile("en/xml/scenario.xml", "<scenarios><s id=\"1\"><contents><word id=\"1\">one</word>"
                                   "<word id=\"2\">two</word></contents></s></scenarios>");
  writeFile("ja/xml/scenario.xml", "<scenarios><s id=\"1\"><contents><word id=\"1\">ichi</word>"
                                   "<word id=\"2\"> ni\n &amp; </word></contents></s></scenarios>");
  script()->setCursor(1, 2);
  EXPECT_STREQ(script()->getWord()->GetText(), "two");
  Babel::getInstance()->setLanguage(Lang::Japanese);
  script()->setScriptByCurrentLanguage();
  EXPECT_EQ(script()->getWordID(), 2);
  // Entities are processed and whitespace is kept as it stands.
  EXPECT_STREQ(script()->getWord()->GetText(), " ni\n & ");
}

TEST_F(ScriptDataManagerTest, AReloadReadsAChangedFileAgain) {
  useWrittenPackage();
  writeFile("common/xml/scenario.xml", "<scenarios><s id=\"1\"><contents><word id=\"1\">old</word>"
                                       "</contents></s></scenarios>");
  // Kept to compare addresses: an equal pointer after the reload shows that the document was not
  // built again.
  tinyxml2::XMLElement* before = script()->getWord();
  script()->setScriptByCurrentLanguage();
  EXPECT_EQ(script()->getWord(), before);  // the same file: the same document

  // The new text is one character longer than the old one, so the file differs in size as well as
  // in content.
  writeFile("common/xml/scenario.xml", "<scenarios><s id=\"1\"><contents><word id=\"1\">new!</word>"
                                       "</contents></s></scenarios>");
  script()->setScriptByCurrentLanguage();
  EXPECT_STREQ(script()->getWord()->GetText(), "new!");
}

TEST_F(ScriptDataManagerTest, AMissingScenarioDocumentIsAPackagingFault) {
  useWrittenPackage();
  // No scenario document was written, so creating the manager is what throws.
  EXPECT_THROW(script(), Exception);
}

// Faults of the document: none crashes, each is logged once however often
// the reader advances, and reading then ends.
TEST_F(ScriptDataManagerTest, FaultsOfTheDocument) {
  struct Case {
    const char* fault;
    const char* document;  // common/xml/scenario.xml; none: unreadable
    const char* logLine;
    int linesShown;
  };
  const Case cases[] = {
      {"no root", "<novel><scenario id=\"1\"><contents><word id=\"1\"/></contents></scenario></novel>",
       "has no \"scenarios\" element", 0},
      {"no contents", "<scenarios><scenario id=\"1\"><word id=\"1\"/></scenario></scenarios>",
       "scenario 1 (line 1) has no \"contents\" element", 0},
      {"does not parse", "<scenarios><scenario id=\"1\"><contents><word id=\"1\">", "does not parse", 0},
      {"unreadable", nullptr, "cannot be read", 0},
      {"a jump to a scenario that does not exist",
       "<scenarios><s id=\"1\"><contents><word id=\"1\"/><jump target=\"42\"/></contents></s></scenarios>",
       "the cursor is in scenario 42, which does not exist", 1},
      {"an evaluate without script",
       "<scenarios><s id=\"1\"><contents><word id=\"1\"/><evaluate/><evaluate>setLove('a', 1)</evaluate>"
       "<word id=\"2\"/></contents></s></scenarios>",
       "<evaluate> at line 1 has no script; skipped", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The manager of the case before still holds its document; without this the next script() call
    // would not load the new one.
    ScriptDataManager::destroyInstance();
    const std::string root = useWrittenPackage();
    // Clears whatever an earlier case left. create_symlink throws when the path exists, and a
    // write to a leftover link would go through to its target. remove_all deletes the link itself
    // and not what it points to.
    std::filesystem::remove_all(root + "/common");
    if (c.document != nullptr) {
      writeFile("common/xml/scenario.xml", c.document);
    } else {
      // A regular file whose reading fails, whoever runs the test.
      std::filesystem::create_directories(root + "/common/xml");
      // Reading this file from its start fails because nothing is mapped at address 0, and that
      // holds for root too, where taking away read permission would not.
      std::filesystem::create_symlink("/proc/self/mem", root + "/common/xml/scenario.xml");
    }
    // Cleared before the first advance, which creates the manager, so that faults logged while
    // loading are counted as well.
    logs().clear();
    int shown = 0;
    // Four advances are more than the two lines of the longest document, so reading goes on past
    // the fault and a repeated log line would show. The comparison adds 1 for an item and 0 for
    // null.
    for (int i = 0; i < 4; ++i) shown += advance() != nullptr;
    EXPECT_EQ(shown, c.linesShown);
    EXPECT_EQ(logged(c.logLine), 1u);
  }
  // Set by the second evaluate of the last case: the one without a script was skipped and the walk
  // went on to the next.
  EXPECT_EQ(love("a"), 1);
}

}  // namespace
}  // namespace ebrin
