// The collection document: every timeline point and album picture belongs to
// a line or choice of the story, and its pictures resolve and decode.
#include <tinyxml2.h>

#include "app/lint/Documents.h"
#include "app/lint/Resources.h"
#include "common/Format.h"

namespace ebrin::app::lint {

namespace {

using tinyxml2::XMLElement;

bool isPoint(const XMLElement& e) {
    return named(e, "quelt_chapter") || named(e, "quelt_share") || named(e, "quelt_select");
}

void checkPath(const XMLElement& e, const char* attribute, const std::string& file, Resources& resources,
               Findings& findings) {
    const char* path = e.Attribute(attribute);
    if (path == nullptr || *path == '\0') {
        findings.error(file, e.GetLineNum(), format("an album picture without \"%s\"", attribute));
        return;
    }
    resources.check(path, Resources::Kind::Picture, file, e.GetLineNum());
}

// Points are found at any depth; the elements inside a point are its own.
void walk(const XMLElement& e, const Documents& docs, Resources& resources, Findings& findings) {
    const std::string& file = docs.collection.file;
    if (!isPoint(e)) {
        for (const XMLElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement())
            walk(*child, docs, resources, findings);
        return;
    }
    const int scenario = e.IntAttribute("scenario_id", 0);
    const int word = e.IntAttribute("word_id", 0);
    if (docs.scenario.xml && !docs.hasItem(scenario, word))
        findings.error(file, e.GetLineNum(),
                       format("<%s> at scenario %d, line %d, which the story does not have: it is never reached",
                              e.Name(), scenario, word));
    if (named(e, "quelt_share")) {
        checkPath(e, "thumbnail", file, resources, findings);
        checkPath(e, "full", file, resources, findings);
    }
    for (const XMLElement* image = e.FirstChildElement("image"); image; image = image->NextSiblingElement("image")) {
        if (const char* path = image->Attribute("timeline"))
            resources.check(path, Resources::Kind::Picture, file, image->GetLineNum());
    }
    // Album pictures are also found inside other pictures.
    for (const XMLElement* child = e.FirstChildElement(); child; child = child->NextSiblingElement())
        if (named(*child, "quelt_share")) walk(*child, docs, resources, findings);
}

}  // namespace

void checkCollection(const Documents& documents, Resources& resources, Findings& findings) {
    if (!documents.collection.xml) return;
    for (const XMLElement* e = documents.collection.xml->FirstChildElement(); e; e = e->NextSiblingElement())
        walk(*e, documents, resources, findings);
}

}  // namespace ebrin::app::lint
