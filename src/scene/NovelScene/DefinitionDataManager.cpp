/*
 * Parses the definition document once, in the constructor, and answers lookups by name in its
 * "objects" and "actions" sections. Each failure on the way logs a warning and leaves the document
 * empty; section() then finds no root and gives null, which getElementWithAttributeFromNode()
 * takes and passes on as null. Returned elements belong to the document held here, so they are
 * invalid after destroyInstance().
 */
#include "scene/NovelScene/DefinitionDataManager.h"

#include <cstring>
#include <memory>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "io/Babel.h"

namespace ebrin {

namespace {

std::unique_ptr<DefinitionDataManager>& instance() {
  static std::unique_ptr<DefinitionDataManager> manager;
  return manager;
}

}  // namespace

// Looks at direct children alone and returns the first match in document order; a child without
// the attribute is passed over.
tinyxml2::XMLElement* getElementWithAttributeFromNode(const char* attribute, const char* value,
                                                      tinyxml2::XMLNode* node) {
  if (!attribute || !value || !node) return nullptr;
  for (tinyxml2::XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* found = child->Attribute(attribute);
    if (found && std::strcmp(found, value) == 0) return child;
  }
  return nullptr;
}

DefinitionDataManager* DefinitionDataManager::getInstance() {
  auto& manager = instance();
  if (!manager) manager.reset(new DefinitionDataManager());
  return manager.get();
}

void DefinitionDataManager::destroyInstance() { instance().reset(); }

DefinitionDataManager::DefinitionDataManager() : document(true, tinyxml2::PRESERVE_WHITESPACE) {
  // A package without a usable definition has a stage without objects and
  // actions; the lines still play.
  const auto path = Babel::getInstance()->tryFind("xml/definition.xml");
  if (path.isLeft()) {
    engine::logWarning("%s", path.error().c_str());
    return;
  }
  const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path.answer());
  if (data.isNull()) {
    engine::logWarning("cannot read %s", path.answer().c_str());
    return;
  }
  if (document.Parse(reinterpret_cast<const char*>(data.getBytes()), data.getSize()) != tinyxml2::XML_SUCCESS) {
    // Logged before Clear(), which resets the error text along with the document.
    engine::logWarning("%s: %s", path.answer().c_str(), document.ErrorStr());
    document.Clear();
  }
}

// The root's own name isn't checked; its first child element with the given name is the section.
tinyxml2::XMLElement* DefinitionDataManager::section(const char* name) {
  tinyxml2::XMLElement* root = document.FirstChildElement();
  return root ? root->FirstChildElement(name) : nullptr;
}

tinyxml2::XMLElement* DefinitionDataManager::getObjectElement(const char* name) {
  return getElementWithAttributeFromNode("name", name, section("objects"));
}

tinyxml2::XMLElement* DefinitionDataManager::getActionElement(const char* name) {
  return getElementWithAttributeFromNode("name", name, section("actions"));
}

}  // namespace ebrin
