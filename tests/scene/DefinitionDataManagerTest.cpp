/*
 * Checks how objects and actions are found by name in a package's definition document, and how the
 * stage turns an object's element into lists of image paths. Some tests use the document of the
 * stage fixture, others write one of their own and point the search path at it. The manager reads
 * the document at the first look-up and keeps it, so a test's own document must be in place before
 * that, or the instance destroyed first.
 */
#include "scene/NovelScene/DefinitionDataManager.h"

#include <filesystem>
#include <fstream>

#include "scene/NovelScene/ImageLayer.h"
#include "scene/StageTest.h"

namespace ebrin {
namespace {

using testing::StageTest;
namespace fs = std::filesystem;

class DefinitionDataManagerTest : public StageTest {
 protected:
  // A package of the test's own whose definition document is `xml` (none when empty).
  void usePackageWithDefinition(const std::string& xml) {
    const fs::path root = fs::path(dataDir()) / "package";
    fs::create_directories(root / "common/xml");
    // The temporary stream is closed at the end of the statement, so the document is complete on
    // disk before anyone reads it.
    if (!xml.empty()) std::ofstream(root / "common/xml/definition.xml") << xml;
    engine::FileUtils::getInstance()->setSearchPaths({root.string()});
    definition_ = root / "common/xml/definition.xml";
  }

  fs::path definition_;
};

TEST_F(DefinitionDataManagerTest, FindsObjectsAndActionsByNameAndTheFirstOfTwoWins) {
  auto* manager = DefinitionDataManager::getInstance();
  tinyxml2::XMLElement* hero = manager->getObjectElement("hero");
  ASSERT_NE(hero, nullptr);
  // The document has a second "hero"; these keys belong to the first.
  EXPECT_STREQ(hero->FirstChildElement("images")->FirstChildElement("graphics")->Attribute("keys"), "smile");
  ASSERT_NE(manager->getObjectElement("room"), nullptr);
  EXPECT_STREQ(manager->getObjectElement("room")->Name(), "background");

  tinyxml2::XMLElement* smile = manager->getActionElement("smile");
  ASSERT_NE(smile, nullptr);
  EXPECT_STREQ(smile->FirstChildElement("fade")->Attribute("back"), "smile");

  EXPECT_EQ(manager->getObjectElement("nobody"), nullptr);
  EXPECT_EQ(manager->getObjectElement("Hero"), nullptr);
  EXPECT_EQ(manager->getActionElement("hero"), nullptr);  // objects and actions are apart
  EXPECT_EQ(manager->getObjectElement(nullptr), nullptr);
}

TEST_F(DefinitionDataManagerTest, AttributeSearchMatchesExactlyAndSkipsChildrenWithoutIt) {
  // Two children have the value "x", and the earlier one wins. Case and the trailing blank of "x "
  // count, and an empty value does not match <a/>, which has no such attribute.
  tinyxml2::XMLElement* parent = element(
      "<p><a/><b name='x'/><c name='X'/><d name='x'/><e name='x '/></p>");
  struct Case {
    const char* value;
    const char* found;  // element name, or none
  } cases[] = {{"x", "b"}, {"X", "c"}, {"x ", "e"}, {"y", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    tinyxml2::XMLElement* found = getElementWithAttributeFromNode("name", c.value, parent);
    if (c.found) {
      ASSERT_NE(found, nullptr) << c.value;
      EXPECT_STREQ(found->Name(), c.found) << c.value;
    } else {
      EXPECT_EQ(found, nullptr) << c.value;
    }
  }
  EXPECT_EQ(getElementWithAttributeFromNode("id", "x", parent), nullptr);
  EXPECT_EQ(getElementWithAttributeFromNode("name", "x", nullptr), nullptr);
}

TEST_F(DefinitionDataManagerTest, ReadsTheDocumentOnceAtTheFirstLookUp) {
  usePackageWithDefinition("<d><objects><o name='a'/></objects><actions/></d>");
  EXPECT_NE(DefinitionDataManager::getInstance()->getObjectElement("a"), nullptr);
  // With the file gone, the second look-up can only succeed from what was kept in memory.
  fs::remove(definition_);
  EXPECT_NE(DefinitionDataManager::getInstance()->getObjectElement("a"), nullptr);
}

TEST_F(DefinitionDataManagerTest, AMissingOrBrokenDocumentDefinesNothing) {
  // No file, a document cut off in its last tag, one without objects whose "a" is an action, and
  // one whose actions element is the root instead of a child of it. The case without a file has to
  // come first, because the later ones leave theirs in the same directory.
  for (const std::string& xml : {std::string(), std::string("<d><objects><o name='a'/></objects"),
                                std::string("<d><actions><x name='a'/></actions></d>"),
                                std::string("<actions><a name='b'/></actions>")}) {
    DefinitionDataManager::destroyInstance();
    usePackageWithDefinition(xml);
    auto* manager = DefinitionDataManager::getInstance();
    EXPECT_EQ(manager->getObjectElement("a"), nullptr) << xml;
    EXPECT_EQ(manager->getActionElement("b"), nullptr) << xml;
  }
}

// How the stage reads an object's keys from its element.
TEST_F(DefinitionDataManagerTest, ObjectKeysComeFromGraphicsWithKeysAndSources) {
  ImageLayer* stage = makeStage();
  ObjectLayer* hero = stage->createObjectLayer("hero");
  const auto& info = hero->getLayerInfo();

  // Collected in the order of iteration, which the comparison expects to be alphabetical.
  std::vector<std::string> keys;
  for (const auto& [key, paths] : info) keys.push_back(key);
  // No "nosrcs" (no sources), no key-less graphics, no "ignored" (not a
  // graphics element), no "shadowed" (the second "hero" is never read).
  EXPECT_EQ(keys, (std::vector<std::string>{"angry", "lost", "smile", "spaced", "twice"}));
  // Paths keep the order of the document, and blanks around a path are not trimmed, as "spaced"
  // shows.
  EXPECT_EQ(info.at("smile"), (std::vector<std::string>{"img/red.png", "img/green.png"}));
  EXPECT_EQ(info.at("twice"), (std::vector<std::string>{"img/green.png", "img/blue.png"}));
  EXPECT_EQ(info.at("spaced"), (std::vector<std::string>{" img/red.png ", "img/blue.png"}));

  // An unknown name still gives a layer, just one without keys.
  EXPECT_TRUE(stage->createObjectLayer("nobody")->getLayerInfo().empty());
}

}  // namespace
}  // namespace ebrin
