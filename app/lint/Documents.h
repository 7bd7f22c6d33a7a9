#pragma once
// The package documents of one language as the reader reads them (main
// thread): each path resolved for the language in force (Babel) and read by
// the reader's own XML reader (readXmlFile), so a document that the reader
// could not use is reported as the reader would meet it.

#include "app/lint/Findings.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace ebrin::app::lint {

class Resources;

struct Document {
    std::string file;  // the resolved path, relative to the package
    std::unique_ptr<tinyxml2::XMLDocument> xml;  // none when it could not be used
};

// Resolves and reads `path`; a missing or broken document is an error of its own.
Document loadDocument(const std::string& path, Findings& findings);

struct Documents {
    Document scenario;
    Document definition;
    Document collection;
    // The ids of the lines and choices of every scenario: what jumps,
    // timeline points and album pictures may name.
    std::map<int, std::set<int>> items;

    bool hasItem(int scenario, int item) const;
    bool hasScenario(int scenario) const { return items.count(scenario) != 0; }
};

// The objects and actions of the definition document, their pictures and steps.
void checkDefinition(const Document& definition, Resources& resources, Findings& findings);
// Ids, jumps, scripts, speaker colours and the directions of every line; fills `items`.
void checkScenario(Documents& documents, Resources& resources, Findings& findings);
// Timeline points and album pictures: their lines and pictures.
void checkCollection(const Documents& documents, Resources& resources, Findings& findings);

// Whether the element's tag is `name`.
bool named(const tinyxml2::XMLElement& element, const char* name);

// The root's first child element `name` of the definition document (the
// "objects" or "actions" section), or none.
tinyxml2::XMLElement* definitionSection(const Document& definition, const char* name);

}  // namespace ebrin::app::lint
