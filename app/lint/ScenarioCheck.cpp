// The scenario document: the ids the cursor steps through, the jumps and
// scripts between lines, the choices, and each line's speaker colour and
// stage directions, checked against the definition document.
#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "app/lint/Documents.h"
#include "app/lint/Resources.h"
#include "common/Format.h"
#include "engine/core/Ref.h"
#include "scene/NovelScene/DefinitionDataManager.h"
#include "scene/NovelScene/ImageLayer.h"
#include "scene/NovelScene/ScenarioLuaEngine.h"
#include "scene/NovelScene/StageDirections.h"

namespace ebrin::app::lint {

namespace {

using tinyxml2::XMLElement;

// An integer attribute as the reader reads it; false when it is absent or not an integer.
bool intAttribute(const XMLElement& element, const char* name, int* value) {
    return element.QueryIntAttribute(name, value) == tinyxml2::XML_SUCCESS;
}

// A number literal of a jump(...) argument, truncated as the script engine
// truncates it; false for anything that is not a plain literal.
bool literal(const std::string& text, int* value) {
    // strtod reads an empty text as 0 with nothing left over, so it is turned away here.
    if (text.empty()) return false;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be used up: "3 + 1" stops at the space and is refused. strtod also reads
    // words such as inf and nan, which are no number literals in a script; isfinite refuses those.
    // The limit of 2e9 keeps the value within a 32-bit int, so the cast is defined. "3.9" gives 3
    // and "-1.5" gives -1.
    if (*end != '\0' || !std::isfinite(number) || std::fabs(number) > 2e9) return false;
    *value = static_cast<int>(std::trunc(number));
    return true;
}

// Checks one scenario document in two passes. index first gathers the ids of all scenarios,
// because a jump may lead to one further down; then checkItems walks the items and holds jumps,
// scripts, choices and directions against those ids and the definition. It is made for a single
// run and borrows the documents, which must outlive it.
class ScenarioCheck {
public:
    // file_, objects_ and actions_ point into the documents, so neither document may be reloaded
    // while the check lives.
    ScenarioCheck(Documents& documents, Resources& resources, Findings& findings)
        : docs_(documents),
          resources_(resources),
          findings_(findings),
          file_(documents.scenario.file),
          objects_(definitionSection(documents.definition, "objects")),
          actions_(definitionSection(documents.definition, "actions")) {}

    // The scenario document must have been parsed: docs_.scenario.xml is used here without a test,
    // which checkScenario makes beforehand.
    void run() {
        XMLElement* root = docs_.scenario.xml->FirstChildElement("scenarios");
        if (root == nullptr) {
            findings_.error(file_, 0, "no <scenarios> element: the story has no lines");
            return;
        }
        // Every later step relies on the tables filled here: counted on firstScenario_,
        // checkTarget on docs_.items.
        index(root);
        if (!docs_.hasItem(1, 1))
            findings_.error(file_, root->GetLineNum(), "no line or choice 1 in scenario 1, where reading starts");
        for (XMLElement* scenario = root->FirstChildElement(); scenario; scenario = scenario->NextSiblingElement()) {
            if (XMLElement* contents = counted(*scenario)) checkItems(*contents);
        }
    }

private:
    // The contents of a scenario the reader can reach, or none.
    XMLElement* counted(XMLElement& scenario) {
        int id = 0;
        if (!intAttribute(scenario, "id", &id)) return nullptr;
        const auto first = firstScenario_.find(id);
        // The comparison is by element, not by id: of two scenarios with id 3, the second finds
        // the first one's pointer under 3 and is passed over, as index has already reported it.
        if (first == firstScenario_.end() || first->second != &scenario) return nullptr;
        return scenario.FirstChildElement("contents");
    }

    // The scenarios and their item ids, and the faults of their numbering.
    void index(XMLElement* root) {
        for (XMLElement* scenario = root->FirstChildElement(); scenario; scenario = scenario->NextSiblingElement()) {
            int id = 0;
            if (!intAttribute(*scenario, "id", &id)) {
                findings_.error(file_, scenario->GetLineNum(),
                                format("<%s> without an integer id: no jump reaches it", scenario->Name()));
                continue;
            }
            // emplace leaves an existing entry alone, so the first scenario with an id keeps it,
            // and its line number can be given in the message about the second.
            const auto [first, added] = firstScenario_.emplace(id, scenario);
            if (!added) {
                findings_.error(file_, scenario->GetLineNum(),
                                format("scenario id %d is taken by the scenario at line %d: this one is never read", id,
                                       first->second->GetLineNum()));
                continue;
            }
            XMLElement* contents = scenario->FirstChildElement("contents");
            // The entry is made before the contents are tested, so a scenario without <contents>
            // is still in the table, with no ids.
            std::set<int>& items = docs_.items[id];
            if (contents == nullptr) {
                findings_.error(file_, scenario->GetLineNum(), format("scenario %d has no <contents>", id));
                continue;
            }
            // The id expected of the next line or choice. Items that are skipped below, with no
            // integer id or of another kind, leave it as it is.
            int next = 1;
            for (XMLElement* item = contents->FirstChildElement(); item; item = item->NextSiblingElement()) {
                const bool shown = named(*item, "word") || named(*item, "select");
                int itemId = 0;
                if (!shown) {
                    if (item->Attribute("id"))
                        findings_.warning(file_, item->GetLineNum(),
                                          format("<%s> carries an id; only lines and choices are counted, and a "
                                                 "look-up of that id may find this item instead",
                                                 item->Name()));
                    continue;
                }
                if (!intAttribute(*item, "id", &itemId)) {
                    findings_.error(file_, item->GetLineNum(),
                                    format("<%s> without an integer id is never shown", item->Name()));
                    continue;
                }
                // A repeated id is reported as such and not as a break in the count as well,
                // though it breaks that too.
                if (!items.insert(itemId).second) {
                    findings_.error(file_, item->GetLineNum(),
                                    format("id %d is used again in scenario %d: only the first is shown", itemId, id));
                } else if (itemId != next) {
                    findings_.error(file_, item->GetLineNum(),
                                    format("id %d where %d comes next: ids count up from 1, and reading goes from one "
                                           "id to the next",
                                           itemId, next));
                }
                // Counting goes on from the id found, not the one expected, so a gap is reported
                // once: with 1, 2, 4, 5 the 4 is reported where 3 was due, and 5 then passes.
                next = itemId + 1;
            }
        }
    }

    void checkItems(XMLElement& contents) {
        // True until the first line or choice has been passed; jumps and scripts met before that
        // get the warning below.
        bool beforeFirstLine = true;
        for (XMLElement* item = contents.FirstChildElement(); item; item = item->NextSiblingElement()) {
            const int line = item->GetLineNum();
            if (named(*item, "word")) {
                checkWord(*item);
            } else if (named(*item, "select")) {
                checkSelect(*item);
            } else if (named(*item, "jump") || named(*item, "evaluate")) {
                if (beforeFirstLine)
                    findings_.warning(file_, line,
                                      format("<%s> before the scenario's first line does not run when the scenario "
                                             "is entered",
                                             item->Name()));
                // The warning above does not replace this check: a wrong target or a script that
                // fails to compile is reported as well.
                named(*item, "jump") ? checkJump(*item) : checkEvaluate(*item);
            } else {
                findings_.warning(file_, line, format("unknown item <%s> is skipped", item->Name()));
            }
            beforeFirstLine = beforeFirstLine && !named(*item, "word") && !named(*item, "select");
        }
    }

    // A jump to (scenario, item) named at `line`.
    void checkTarget(int scenario, int item, int line, const std::string& what) {
        // The scenario is asked for first, so that a jump into a missing scenario gives one error
        // about the scenario and none about the item. The answers hold only once index has gone
        // through the whole document.
        if (!docs_.hasScenario(scenario)) {
            findings_.error(file_, line, format("%s to scenario %d, which no scenario carries", what.c_str(), scenario));
        } else if (!docs_.hasItem(scenario, item)) {
            findings_.error(file_, line,
                            format("%s to scenario %d, which has no line or choice %d", what.c_str(), scenario, item));
        }
    }

    // A script: it must load, and the jumps it writes out must land.
    // Choices start the scenario they jump to at its first item.
    void checkScript(const std::string& code, int line, bool inChoice) {
        // A script that does not load is not searched for jumps, so it gives this one error only.
        const std::string error = ScenarioLuaEngine::loadError(code);
        if (!error.empty()) {
            findings_.error(file_, line, "the script does not compile: " + error);
            return;
        }
        // Group 2 is the first argument, group 3 the comma with the second, group 4 the second
        // alone. The character before the name must not be a letter, digit, underscore, dot or
        // colon, so myjump(2), obj.jump(2) and obj:jump(2) do not match. Arguments with
        // parentheses of their own, as in jump(f(1)), do not match either. Being static, the
        // pattern is built only once.
        static const std::regex call(R"((^|[^\w.:])jump\s*\(([^(),]*)(,([^(),]*))?\))");
        const auto trim = [](const std::string& s) {
            const auto a = s.find_first_not_of(" \t\r\n");
            // For a text of blanks alone find_first_not_of gives npos, and substr from there would
            // throw.
            return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
        };
        for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
            const std::string first = trim((*it)[2].str());
            const std::string second = trim((*it)[4].str());
            // An argument left out stands for 1: jump() is checked as scenario 1, item 1, and
            // jump(5) as scenario 5, item 1.
            int scenario = 1, item = 1;
            // An argument that is a variable or an expression has its value only when the script
            // runs, so such a call is left unchecked: jump(n, 2) is skipped as a whole.
            if (!first.empty() && !literal(first, &scenario)) continue;
            if ((*it)[3].matched && !literal(second, &item)) continue;
            const std::string what = "jump(" + first + ((*it)[3].matched ? ", " + second : "") + ")";
            // In a choice, jump(4, 3) gets the warning and is then checked as scenario 4, item 1,
            // where the reader would go.
            if (inChoice && item != 1) {
                findings_.warning(file_, line,
                                  format("a choice starts scenario %d at its first item: the %d of %s is not used",
                                         scenario, item, what.c_str()));
                item = 1;
            }
            checkTarget(scenario, item, line, what);
        }
    }

    void checkJump(XMLElement& jump) {
        const int line = jump.GetLineNum();
        // A target comes before an expression: when a jump has both, the expression is not looked
        // at.
        if (jump.Attribute("target")) {
            int target = 0;
            if (!intAttribute(jump, "target", &target)) {
                findings_.error(file_, line, format("jump target \"%s\" is not a scenario id", jump.Attribute("target")));
                return;
            }
            // The attribute names a scenario only, so the landing place is its item 1.
            checkTarget(target, 1, line, "jump");
        } else if (const char* expression = jump.Attribute("expression")) {
            checkScript(expression, line, false);
        } else {
            findings_.warning(file_, line, "a jump with neither target nor expression does nothing");
        }
    }

    void checkEvaluate(XMLElement& evaluate) {
        const char* code = evaluate.GetText();
        // GetText gives null when the element does not start with text. The span of blanks equals
        // the whole length when there is nothing else in it.
        if (code == nullptr || std::strspn(code, " \t\r\n") == std::strlen(code)) {
            findings_.warning(file_, evaluate.GetLineNum(), "an empty <evaluate> does nothing");
            return;
        }
        checkScript(code, evaluate.GetLineNum(), false);
    }

    void checkSelect(XMLElement& select) {
        // This has to be an error of its own, as the loop below would run over no options and
        // report nothing.
        if (select.FirstChildElement("option") == nullptr) {
            findings_.error(file_, select.GetLineNum(), "a choice without options: reading passes over it");
            return;
        }
        for (XMLElement* option = select.FirstChildElement("option"); option;
             option = option->NextSiblingElement("option")) {
            const int line = option->GetLineNum();
            if (option->GetText() == nullptr) findings_.warning(file_, line, "an option without text");
            if (option->Attribute("target")) {
                int target = 0;
                // Zero is refused here even if a scenario carries the id 0, whereas checkJump
                // passes a 0 on to checkTarget.
                if (!intAttribute(*option, "target", &target) || target == 0) {
                    findings_.error(file_, line,
                                    format("option target \"%s\" is not a scenario id", option->Attribute("target")));
                    continue;
                }
                checkTarget(target, 1, line, "option");
            } else if (const char* code = option->Attribute("evaluate")) {
                // The last argument marks the script as a choice's, so that a second argument of
                // jump() is reported as unused.
                checkScript(code, line, true);
            } else {
                findings_.warning(file_, line,
                                  "an option with neither target nor evaluate leaves the choice open when picked");
            }
        }
    }

    void checkWord(XMLElement& word) {
        const int line = word.GetLineNum();
        if (const char* colour = word.Attribute("speaker_color"); colour && !isColorText(colour)) {
            // The colour is parsed even though it is malformed, so that the message can show what
            // the reader will make of it.
            const engine::Color3B shown = parseColor(colour);
            findings_.error(file_, line,
                            format("speaker colour \"%s\" is not #rrggbb (it shows as #%02x%02x%02x)", colour, shown.r,
                                   shown.g, shown.b));
        }
        if (const char* fullscreen = word.Attribute("fullscreen"); fullscreen) {
            bool on = false;
            if (word.QueryBoolAttribute("fullscreen", &on) != tinyxml2::XML_SUCCESS)
                findings_.error(file_, line, format("fullscreen \"%s\" is neither true nor false", fullscreen));
        }
        // Only child elements are visited here; the spoken text between them is not a direction
        // and is passed by.
        for (XMLElement* direction = word.FirstChildElement(); direction; direction = direction->NextSiblingElement())
            checkDirection(*direction);
    }

    // A number attribute that the reader reads as 0 when it is not a number.
    void checkNumber(XMLElement& element, const char* name) {
        const char* text = element.Attribute(name);
        float value = 0;
        // An attribute that is absent gives no finding; only a value that is present and does not
        // parse does.
        if (text && element.QueryFloatAttribute(name, &value) != tinyxml2::XML_SUCCESS)
            findings_.warning(file_, element.GetLineNum(),
                              format("%s=\"%s\" is not a number: it is taken as 0", name, text));
    }

    bool isObject(const char* name) { return getElementWithAttributeFromNode("name", name, objects_) != nullptr; }

    void checkDirection(XMLElement& direction) {
        const int line = direction.GetLineNum();
        const char* name = direction.Name();
        if (!isStageDirection(name)) {
            findings_.warning(file_, line, format("unknown element <%s> in a line is ignored", name));
            return;
        }
        // The directions grouped inside are checked one by one under the same rules, at any depth
        // of nesting.
        if (named(direction, "simultaneous")) {
            for (XMLElement* child = direction.FirstChildElement(); child; child = child->NextSiblingElement())
                checkDirection(*child);
            return;
        }
        const char* object = direction.Attribute("object");
        if (named(direction, "layer")) {
            if (object == nullptr) {
                findings_.error(file_, line, "a layer without an object does nothing");
                return;
            }
            // An unknown object does not end the check: the numbers of the layer are still looked
            // at, so one pass shows all its faults.
            if (!isObject(object))
                findings_.error(file_, line, format("no object \"%s\" in %s", object, docs_.definition.file.c_str()));
            for (const char* number : {"index", "x", "y", "z"}) checkNumber(direction, number);
        } else if (named(direction, "act")) {
            checkAct(direction, object);
        } else if (named(direction, "bgm")) {
            // With stop set, src is not checked, even when it is given.
            if (direction.BoolAttribute("stop", false)) return;
            if (const char* src = direction.Attribute("src"))
                resources_.check(src, Resources::Kind::Sound, file_, line);
            else
                findings_.warning(file_, line, "a bgm with neither src nor stop does nothing");
        }
    }

    void checkAct(XMLElement& act, const char* object) {
        const int line = act.GetLineNum();
        const char* name = act.Attribute("name");
        if (name == nullptr || object == nullptr) {
            findings_.error(file_, line, "an act needs a name and an object");
            return;
        }
        XMLElement* action = getElementWithAttributeFromNode("name", name, actions_);
        // Both look-ups are made before giving up, so an act with an unknown action and an unknown
        // object gets two errors. The keys are compared only when both exist.
        if (action == nullptr)
            findings_.error(file_, line, format("no action \"%s\" in %s", name, docs_.definition.file.c_str()));
        if (!isObject(object)) {
            findings_.error(file_, line, format("no object \"%s\" in %s", object, docs_.definition.file.c_str()));
            return;
        }
        if (action != nullptr) checkKeys(action, object, name, line);
    }

    // Every key a fade of the action crosses to must be a key of the object.
    void checkKeys(XMLElement* group, const char* object, const char* action, int line) {
        for (XMLElement* step = group->FirstChildElement(); step; step = step->NextSiblingElement()) {
            // A sequence holds steps of its own, so its fades are checked by the same method.
            if (named(*step, "sequence")) checkKeys(step, object, action, line);
            const char* key = named(*step, "fade") ? step->Attribute("back") : nullptr;
            // The finding goes to the line of the act in the scenario, since the same action may
            // suit one object and not another; the message adds the line of the fade in the
            // definition. If an object has the keys "a" and "b", a fade with back="c" is reported.
            if (key && keysOf(object).count(key) == 0)
                findings_.error(file_, line,
                                format("action \"%s\" fades object \"%s\" to key \"%s\", which it does not have (%s:%d)",
                                       action, object, key, docs_.definition.file.c_str(), step->GetLineNum()));
        }
    }

    // The keys of an object as the stage builds it.
    const std::map<std::string, std::vector<std::string>>& keysOf(const char* object) {
        auto known = keys_.find(object);
        if (known != keys_.end()) return known->second;
        // The layer is made at the first look-up and serves all objects after that, so a scenario
        // in which no fade is checked builds none.
        if (!stage_) stage_ = ImageLayer::create();
        ObjectLayer* built = stage_ ? stage_->createObjectLayer(object) : nullptr;
        // The keys are copied into the map, so they do not depend on the built layer. An object
        // that could not be built is remembered with no keys, and each fade key asked of it is
        // then reported. The reference returned stays good while further objects are added.
        return keys_[object] = built ? built->getLayerInfo() : std::map<std::string, std::vector<std::string>>();
    }

    Documents& docs_;
    Resources& resources_;
    Findings& findings_;
    const std::string& file_;
    XMLElement* objects_;
    XMLElement* actions_;
    // Scenario id to the first element that carries it; the elements belong to the scenario
    // document.
    std::map<int, XMLElement*> firstScenario_;
    // This reference keeps the layer alive until the check ends, across all calls of keysOf.
    engine::RefPtr<ImageLayer> stage_;
    std::map<std::string, std::map<std::string, std::vector<std::string>>> keys_;
};

}  // namespace

void checkScenario(Documents& documents, Resources& resources, Findings& findings) {
    // Without a parsed document there is nothing to walk, and documents.items is left as it was.
    if (!documents.scenario.xml) return;
    ScenarioCheck(documents, resources, findings).run();
}

}  // namespace ebrin::app::lint
