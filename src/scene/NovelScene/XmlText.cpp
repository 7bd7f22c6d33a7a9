#include "scene/NovelScene/XmlText.h"

#include <tinyxml2.h>

#include "common/Format.h"
#include "engine/core/FileUtils.h"
#include "io/Babel.h"

namespace ebrin {

std::string printXml(const tinyxml2::XMLDocument& document) {
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

const char* attributeOrEmpty(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element != nullptr ? element->Attribute(name) : nullptr;
  return value != nullptr ? value : "";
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
