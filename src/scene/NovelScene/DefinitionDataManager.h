#pragma once

#include <tinyxml2.h>

namespace ebrin {

// The first child element of `node` whose attribute `attribute` equals
// `value` byte for byte, or none. Children without the attribute never match.
tinyxml2::XMLElement* getElementWithAttributeFromNode(const char* attribute, const char* value,
                                                      tinyxml2::XMLNode* node);

// The stage objects and named actions of the package ("xml/definition.xml",
// resolved for the language in force at the first look-up). The document is
// read once and kept for the life of the process; look-ups walk it.
//
// Returned elements belong to the document: read them, do not keep them.
class DefinitionDataManager {
 public:
  // The first call loads the document. A missing or broken document leaves
  // it empty, and every look-up answers none.
  static DefinitionDataManager* getInstance();
  // Forgets the document; the next getInstance() reads it again (for tests).
  static void destroyInstance();

  // The child of "objects" (of the root) named `name`; the first wins.
  tinyxml2::XMLElement* getObjectElement(const char* name);
  // The child of "actions" (of the root) named `name`; the first wins.
  tinyxml2::XMLElement* getActionElement(const char* name);

  DefinitionDataManager(const DefinitionDataManager&) = delete;
  DefinitionDataManager& operator=(const DefinitionDataManager&) = delete;

 private:
  DefinitionDataManager();
  tinyxml2::XMLElement* section(const char* name);

  tinyxml2::XMLDocument document;
};

}  // namespace ebrin
