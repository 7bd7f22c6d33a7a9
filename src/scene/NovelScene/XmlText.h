#pragma once

#include <memory>
#include <string>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

namespace ebrin {

// The XML library's default printing of `document`: indented, no declaration
// unless the document has one. The stored texts (love values, timeline, album
// flags) are this form.
std::string printXml(const tinyxml2::XMLDocument& document);

// The attribute's value; the empty text when the attribute or the element is missing.
const char* attributeOrEmpty(const tinyxml2::XMLElement* element, const char* name);

// A number attribute as a float: 0 when it is absent or not a number. A value
// that no float holds finitely ("nan", "inf", "1e400") would leave a picture
// nowhere or an action without end: it is logged, naming `place`, and taken as 0.
float finiteFloatAttribute(const tinyxml2::XMLElement* element, const char* name, const char* place);

// A package document read whole through the engine's file access and parsed
// with entities processed and whitespace preserved, so text keeps its spaces
// and line breaks exactly.
struct XmlFile {
  // Absent when the file could not be read.
  std::unique_ptr<tinyxml2::XMLDocument> document;
  // Why the file could not be read or did not parse; empty when it did.
  std::string error;
};
XmlFile readXmlFile(const std::string& path);

// The same for a resource path resolved for the reader's language
// (Babel::tryFind); a missing resource is an error like an unreadable file.
XmlFile readLocalizedXmlFile(const std::string& path);

}  // namespace ebrin
