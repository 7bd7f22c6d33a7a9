// The sample novel as its checks see it: files resolved the way the reader
// resolves them ("<locale>/<path>", then "common/<path>") and documents read
// the way the reader reads them (entities processed, whitespace preserved).
#pragma once

#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace package {

extern const std::vector<std::string> kLocales;  // "en", "ja", "ko", "zh-CN", "zh-TW"

std::string root();

// The package-relative file a resource path resolves to for a locale, or
// none when neither the locale's nor the shared copy exists.
std::optional<std::string> resolve(const std::string& locale, const std::string& path);

bool exists(const std::string& relative);
std::string readFile(const std::string& relative);

// A parsed package document; a parse failure fails the calling test with
// the file's name and the parser's message.
std::unique_ptr<tinyxml2::XMLDocument> load(const std::string& relative);

// The document a locale reads for a resource path (resolved as above).
std::unique_ptr<tinyxml2::XMLDocument> loadFor(const std::string& locale, const std::string& path);

// Every element under (and including) a node, in document order.
void forEachElement(const tinyxml2::XMLNode* node, const std::function<void(const tinyxml2::XMLElement&)>& visit);

// The resource paths that the reader loads by name (scene/FixedResources.h),
// the roulette's "%02d" expanded to its twelve pictures.
std::vector<std::string> namedResources();

// Every picture, sound and document path that the package's own documents
// reference, each with the document it comes from.
struct Reference {
    std::string path;
    std::string from;
};
std::vector<Reference> documentReferences(const std::string& locale);

std::string attr(const tinyxml2::XMLElement& e, const char* name);  // "" when absent

}  // namespace package
