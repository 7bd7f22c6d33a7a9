/*
 * Loads package documents for the checks and answers their small questions about elements and ids.
 * A document keeps its file name even when loading fails, while its XML is set only after a read
 * without errors, so a null XML means the fault has already been reported.
 */
#include "app/lint/Documents.h"

#include <tinyxml2.h>

#include <cstring>

#include "io/Babel.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin::app::lint {

Document loadDocument(const std::string& path, Findings& findings) {
    Document document;
    const auto resolved = Babel::getInstance()->tryFind(path);
    if (resolved.isLeft()) {
        document.file = path;
        findings.error(path, 0, "the document does not resolve: " + resolved.error());
        return document;
    }
    document.file = resolved.answer();
    XmlFile file = readXmlFile(document.file);
    if (!file.document) {
        findings.error(document.file, 0, file.error);
    } else if (!file.error.empty()) {
        // The parser got far enough to know the line, but the partial document is dropped so that
        // no check runs on half of it.
        findings.error(document.file, file.document->ErrorLineNum(), file.error);
    } else {
        document.xml = std::move(file.document);
    }
    return document;
}

bool named(const tinyxml2::XMLElement& element, const char* name) { return std::strcmp(element.Name(), name) == 0; }

bool Documents::hasItem(int scenario, int item) const {
    // Uses find because operator[] would add an empty scenario, which hasScenario would then take
    // for a real one.
    const auto found = items.find(scenario);
    return found != items.end() && found->second.count(item) != 0;
}

tinyxml2::XMLElement* definitionSection(const Document& definition, const char* name) {
    tinyxml2::XMLElement* root = definition.xml ? definition.xml->FirstChildElement() : nullptr;
    return root ? root->FirstChildElement(name) : nullptr;
}

}  // namespace ebrin::app::lint
