/*
 * Loads package XML files, prints documents to text and reads attributes with fallbacks for
 * missing values. A localized read first resolves the path and then takes the same route as a
 * plain one; a failure at either stage comes back as text in the result's error.
 */
#include "scene/NovelScene/XmlText.h"

#include <tinyxml2.h>

#include <cmath>

#include "common/Format.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "io/Babel.h"

namespace ebrin {

std::string printXml(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  // CStrSize counts the terminating null, which must not become part of the string.
  return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

const char* attributeOrEmpty(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  return value != nullptr ? value : "";
}

float finiteFloatAttribute(const tinyxml2::XMLElement* element, const char* name, const char* place) {
  double value = 0;
  if (element == nullptr || element->QueryDoubleAttribute(name, &value) != tinyxml2::XML_SUCCESS) return 0;
  const auto single = static_cast<float>(value);
  // The test is on the float, since a value such as 1e39 is finite as a double but beyond a
  // float's range.
  if (std::isfinite(single)) return single;
  engine::logWarning("%s: %s=\"%s\" is not a finite number; taken as 0", place, name, element->Attribute(name));
  return 0;
}

XmlFile readXmlFile(const std::string& path) {
  XmlFile file;
  const engine::Data data = engine::FileUtils::getInstance()->getDataFromFile(path);
  if (data.isNull()) {
    file.error = format("%s cannot be read", path.c_str());
    return file;
  }
  file.document = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
  const auto* bytes = reinterpret_cast<const char*>(data.getBytes());
  if (file.document->Parse(bytes, data.getSize()) != tinyxml2::XML_SUCCESS) {
    // The document stays set after a failed parse, so callers must test error and not the pointer.
    file.error = format("%s does not parse: %s", path.c_str(), file.document->ErrorStr());
  }
  return file;
}

XmlFile readLocalizedXmlFile(const std::string& path) {
  const auto resolved = Babel::getInstance()->tryFind(path);
  if (resolved.isLeft()) {
    XmlFile file;
    file.error = resolved.error();
    return file;
  }
  return readXmlFile(resolved.answer());
}

}  // namespace ebrin
