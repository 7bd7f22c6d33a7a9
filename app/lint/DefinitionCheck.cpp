// The definition document: every object's pictures, every action's steps.
#include <tinyxml2.h>

#include <cmath>

#include "app/lint/Documents.h"
#include "app/lint/Resources.h"
#include "common/Format.h"
#include "scene/NovelScene/DefinitionDataManager.h"

namespace ebrin::app::lint {

namespace {

using tinyxml2::XMLElement;

// Longer than this, a fade holds its line past what any reader waits for.
constexpr double kLongestFadeMs = 60'000;

// Whether `element` is the one the reader's look-up by name finds; a later
// namesake is reported and skipped.
bool isFirstNamed(XMLElement* element, XMLElement* section, const char* what, const std::string& file,
                  Findings& findings) {
    // A true result also promises that the name attribute exists; the messages further down print
    // it through %s without testing it again.
    const char* name = element->Attribute("name");
    if (name == nullptr) {
        findings.warning(file, element->GetLineNum(), format("%s without a name is never used", what));
        return false;
    }
    XMLElement* first = getElementWithAttributeFromNode("name", name, section);
    if (first != element) {
        findings.warning(file, element->GetLineNum(),
                         format("%s \"%s\" is defined again (first at line %d): this one is never used", what, name,
                                first->GetLineNum()));
        // The caller then skips the element, so the pictures or steps of a definition that is
        // never used add no findings of their own.
        return false;
    }
    return true;
}

void checkDuration(XMLElement* fade, const std::string& file, Findings& findings) {
    const char* text = fade->Attribute("duration");
    // A fade may leave out its duration; only one that is written is judged, and it gets at most
    // one warning.
    if (text == nullptr) return;
    double ms = 0;
    const int line = fade->GetLineNum();
    if (fade->QueryDoubleAttribute("duration", &ms) != tinyxml2::XML_SUCCESS) {
        findings.warning(file, line, format("fade duration \"%s\" is not a number: the fade takes no time", text));
    } else if (!std::isfinite(ms) || ms < 0) {
        // Negative, infinite and NaN values end here. The finite test has to come before the upper
        // limit, because NaN compares false with any number and would pass unreported.
        findings.warning(file, line, format("fade duration \"%s\" is taken as 0 ms", text));
    } else if (ms > kLongestFadeMs) {
        // Exactly 60000 ms still passes; 90000 is reported as a fade of 90 s.
        findings.warning(file, line,
                         format("a fade of %g s holds its line that long (durations are in milliseconds)", ms / 1000));
    }
}

void checkSteps(XMLElement* group, const std::string& file, Findings& findings) {
    for (XMLElement* step = group->FirstChildElement(); step; step = step->NextSiblingElement()) {
        if (named(*step, "sequence")) {
            // Sequences may nest to any depth, and each level is held to the same two kinds of
            // step.
            checkSteps(step, file, findings);
        } else if (named(*step, "fade")) {
            checkDuration(step, file, findings);
        } else {
            // An unknown step is not entered, so fades inside it are not checked either.
            findings.warning(file, step->GetLineNum(),
                             format("unknown step <%s> is skipped (the steps are sequence and fade)", step->Name()));
        }
    }
}

// Call only for an object that isFirstNamed accepted, since the message below needs its name.
void checkObject(XMLElement* object, const std::string& file, Resources& resources, Findings& findings) {
    XMLElement* images = object->FirstChildElement("images");
    if (images == nullptr) {
        findings.warning(file, object->GetLineNum(),
                         format("object \"%s\" has no images: it never shows", object->Attribute("name")));
        // A warning rather than an error: the object is well formed, and there are no pictures
        // left to check.
        return;
    }
    for (XMLElement* graphics = images->FirstChildElement("graphics"); graphics;
         graphics = graphics->NextSiblingElement("graphics")) {
        XMLElement* srcs = graphics->FirstChildElement("srcs");
        if (graphics->Attribute("keys") == nullptr || srcs == nullptr) {
            findings.warning(file, graphics->GetLineNum(), "graphics without \"keys\" or <srcs> defines no key");
            // Only this <graphics> is passed over; its siblings are still checked.
            continue;
        }
        for (XMLElement* src = srcs->FirstChildElement("src"); src; src = src->NextSiblingElement("src")) {
            const char* path = src->GetText();
            // GetText gives null for an element without text, so both an absent and an empty path
            // stop here and the check below gets a real one.
            if (path == nullptr || *path == '\0') {
                findings.error(file, src->GetLineNum(), "an empty <src> names no picture");
                continue;
            }
            resources.check(path, Resources::Kind::Picture, file, src->GetLineNum());
        }
    }
}

}  // namespace

void checkDefinition(const Document& definition, Resources& resources, Findings& findings) {
    // A document that could not be used was already reported when it was loaded, so nothing is
    // added here.
    if (!definition.xml) return;
    const std::string& file = definition.file;
    XMLElement* objects = definitionSection(definition, "objects");
    XMLElement* actions = definitionSection(definition, "actions");
    for (const auto& [section, name] : {std::pair{objects, "objects"}, std::pair{actions, "actions"}}) {
        if (section == nullptr) {
            findings.error(file, 0, format("no <%s> under the document's first element", name));
        }
    }
    for (XMLElement* object = objects ? objects->FirstChildElement() : nullptr; object;
         object = object->NextSiblingElement()) {
        if (isFirstNamed(object, objects, "an object", file, findings)) checkObject(object, file, resources, findings);
    }
    for (XMLElement* action = actions ? actions->FirstChildElement() : nullptr; action;
         action = action->NextSiblingElement()) {
        if (!isFirstNamed(action, actions, "an action", file, findings)) continue;
        // Looks at the action's direct children only; a nested sequence that is empty draws no
        // warning.
        if (action->FirstChildElement() == nullptr) {
            findings.warning(file, action->GetLineNum(),
                             format("action \"%s\" has no steps: playing it does nothing", action->Attribute("name")));
        }
        checkSteps(action, file, findings);
    }
}

}  // namespace ebrin::app::lint
