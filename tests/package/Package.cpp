/*
 * Gives the package tests their view of the sample novel on disk. Paths are resolved for a locale,
 * the files are read and parsed, and the documents are walked to collect the resources they
 * mention. Problems are reported as non-fatal test failures and an object is still returned, so
 * callers can go on without null checks.
 */
#include "package/Package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scene/FixedResources.h"

namespace fs = std::filesystem;

namespace package {

const std::vector<std::string> kLocales = {"en", "ja", "ko", "zh-CN", "zh-TW"};

std::string root() { return EBRIN_PACKAGE_DIR; }

// A folder of that name does not count as existing.
bool exists(const std::string& relative) { return fs::is_regular_file(fs::path(root()) / relative); }

std::optional<std::string> resolve(const std::string& locale, const std::string& path) {
    // The order matters, as the first hit wins: for "ko" and "text.xml" this tries "ko/text.xml",
    // then "common/text.xml".
    for (const std::string& candidate : {locale + "/" + path, "common/" + path}) {
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string readFile(const std::string& relative) {
    // Binary mode keeps the bytes as they are, which the comparison of picture files relies on. A
    // file that can't be opened yields an empty string.
    std::ifstream in(fs::path(root()) / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::unique_ptr<tinyxml2::XMLDocument> load(const std::string& relative) {
    auto doc = std::make_unique<tinyxml2::XMLDocument>(true, tinyxml2::PRESERVE_WHITESPACE);
    const std::string bytes = readFile(relative);
    // An empty text is a parse error in tinyxml2, so a missing file is reported here too, under
    // its name.
    if (doc->Parse(bytes.data(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        ADD_FAILURE() << relative << ": " << doc->ErrorStr();
    }
    return doc;
}

std::unique_ptr<tinyxml2::XMLDocument> loadFor(const std::string& locale, const std::string& path) {
    const auto file = resolve(locale, path);
    if (!file) {
        ADD_FAILURE() << path << " does not resolve for " << locale;
        // An empty document has no elements, so a walk over it finds nothing.
        return std::make_unique<tinyxml2::XMLDocument>();
    }
    return load(*file);
}

void forEachElement(const tinyxml2::XMLNode* node, const std::function<void(const tinyxml2::XMLElement&)>& visit) {
    // A document is a node but no element; it is passed over and its children are visited.
    if (const auto* e = node->ToElement()) visit(*e);
    for (const auto* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        forEachElement(child, visit);
    }
}

std::vector<std::string> namedResources() {
    std::vector<std::string> paths;
    for (const ebrin::FixedResource& resource : ebrin::fixedResources()) paths.push_back(resource.path);
    return paths;
}

std::string attr(const tinyxml2::XMLElement& e, const char* name) {
    // An absent attribute comes back as a null pointer, from which a std::string must not be
    // built.
    const char* value = e.Attribute(name);
    return value ? value : "";
}

std::vector<Reference> documentReferences(const std::string& locale) {
    std::vector<Reference> refs;
    auto add = [&](const std::string& path, const std::string& from) {
        // Dropping empty paths here lets the callers below pass attributes without first checking
        // that they exist.
        if (!path.empty()) refs.push_back({path, from});
    };
    const auto definition = loadFor(locale, "xml/definition.xml");
    forEachElement(definition.get(), [&](const tinyxml2::XMLElement& e) {
        if (std::string(e.Name()) == "src") add(e.GetText() ? e.GetText() : "", "definition src");
    });
    const auto collection = loadFor(locale, "xml/collection.xml");
    forEachElement(collection.get(), [&](const tinyxml2::XMLElement& e) {
        // These attributes are taken from elements of any name, whereas the other two documents
        // are filtered by element name.
        add(attr(e, "timeline"), "collection timeline");
        add(attr(e, "thumbnail"), "collection thumbnail");
        add(attr(e, "full"), "collection full");
    });
    const auto scenario = loadFor(locale, "xml/scenario.xml");
    forEachElement(scenario.get(), [&](const tinyxml2::XMLElement& e) {
        if (std::string(e.Name()) == "bgm") add(attr(e, "src"), "scenario bgm");
    });
    return refs;
}

}  // namespace package
