// The story documents hold together: both languages tell the same story with
// the same ids and directions, the cursor can walk every scenario, and every
// name a line uses is defined.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "package/Package.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

std::string name(const XMLElement& e) { return e.Name(); }

// The items are borrowed pointers into the parsed document, so a Scenario is valid only while the
// XMLDocument it came from is alive.
struct Scenario {
    int id;
    std::vector<const XMLElement*> items;
};

// Flattens a document into its scenarios in document order; every child element of the root counts
// as one, whatever its tag. A missing root is recorded as a failure without stopping the test, and
// the caller then gets an empty list.
std::vector<Scenario> scenarios(const XMLDocument& doc) {
    std::vector<Scenario> out;
    const auto* root = doc.FirstChildElement("scenarios");
    if (!root) {
        ADD_FAILURE() << "no \"scenarios\" element";
        return out;
    }
    for (const auto* s = root->FirstChildElement(); s; s = s->NextSiblingElement()) {
        Scenario scenario{s->IntAttribute("id"), {}};
        const auto* contents = s->FirstChildElement("contents");
        EXPECT_TRUE(contents) << "scenario " << scenario.id << " has no \"contents\"";
        // A scenario without contents gets an empty item list and is still returned, so its id
        // takes part in the duplicate and jump checks.
        for (const auto* i = contents ? contents->FirstChildElement() : nullptr; i; i = i->NextSiblingElement()) {
            scenario.items.push_back(i);
        }
        out.push_back(scenario);
    }
    return out;
}

// Passing through a map sorts the attributes by name, so the order they are written in does not
// matter: both b="2" a="1" and a="1" b="2" give " a=1 b=2". Names in skip are left out entirely.
std::string attributes(const XMLElement& e, const std::set<std::string>& skip = {}) {
    std::map<std::string, std::string> sorted;
    for (const auto* a = e.FirstAttribute(); a; a = a->Next()) {
        if (!skip.count(a->Name())) sorted[a->Name()] = a->Value();
    }
    std::string out;
    for (const auto& [k, v] : sorted) out += " " + k + "=" + v;
    return out;
}

// A line's shape without its words: directions with their attributes, and
// where the text runs stand between them.
std::string shape(const XMLNode& node) {
    // Built recursively, so nested directions keep their nesting: Hi<act name="x"/>you becomes
    // T<act name=x></>T. Two translations of a line match as long as their text runs break at the
    // same directions.
    std::string out;
    for (const auto* child = node.FirstChild(); child; child = child->NextSibling()) {
        if (const auto* e = child->ToElement()) {
            out += "<" + name(*e) + attributes(*e) + ">" + shape(*e) + "</>";
        } else if (child->ToText()) {
            // Nodes that are neither element nor text, such as XML comments, add nothing, so a
            // comment in one language alone makes no difference by itself.
            out += "T";
        }
    }
    return out;
}

// One line per item: what the cursor, the stage and the scripts see of it.
std::vector<std::string> signature(const XMLDocument& doc) {
    // Each item becomes one comparable string, prefixed with its scenario's id, so an item that
    // moved to another scenario shows up as a difference.
    std::vector<std::string> out;
    for (const auto& s : scenarios(doc)) {
        for (const auto* item : s.items) {
            std::string line = "scenario " + std::to_string(s.id) + ": <" + name(*item);
            if (name(*item) == "word") {
                // The speaker's name may differ between the languages, so only its presence is
                // kept; the other attributes, the colour among them, must be equal.
                line += attributes(*item, {"speaker"}) + (item->Attribute("speaker") ? " (speaker)" : "") + "> " + shape(*item);
            } else if (name(*item) == "select") {
                line += attributes(*item) + ">";
                for (const auto* o = item->FirstChildElement("option"); o; o = o->NextSiblingElement("option")) {
                    // Only an option's attributes are compared, not its text, which is free to be
                    // translated.
                    line += " option" + attributes(*o);
                }
            } else {
                // Other items are compared with their text, so a script has to be the same in both
                // documents. GetText returns null when the element does not begin with text.
                line += attributes(*item) + "> " + (item->GetText() ? item->GetText() : "");
            }
            out.push_back(line);
        }
    }
    return out;
}

// Owns both parsed documents; both() hands out plain pointers to them. A test must keep its Story
// in scope for as long as it uses items or scenarios taken from it.
struct Story {
    std::unique_ptr<XMLDocument> en = package::load("common/xml/scenario.xml");
    std::unique_ptr<XMLDocument> ja = package::load("ja/xml/scenario.xml");
    std::vector<std::pair<std::string, const XMLDocument*>> both() const { return {{"en", en.get()}, {"ja", ja.get()}}; }
};

TEST(PackageScenario, EnglishAndJapaneseHaveTheSameItemsIdsAndDirections) {
    Story story;
    const auto en = signature(*story.en), ja = signature(*story.ja);
    // Only the common length is compared here, and the first mismatch ends the test: one extra
    // item shifts all that follow, so later differences would tell nothing new. If one list is
    // just a shortened copy of the other, the size check below catches it.
    for (size_t i = 0; i < std::min(en.size(), ja.size()); ++i) {
        ASSERT_EQ(en[i], ja[i]) << "item " << i << " differs";
    }
    EXPECT_EQ(en.size(), ja.size());
    // Without a minimum, two documents that both yield no items would count as equal.
    EXPECT_GT(en.size(), 60u);
}

TEST(PackageScenario, LineAndChoiceIdsCountUpFromOneInEveryScenario) {
    Story story;
    for (const auto& [locale, doc] : story.both()) {
        std::set<int> ids;
        for (const auto& s : scenarios(*doc)) {
            EXPECT_TRUE(ids.insert(s.id).second) << locale << ": scenario " << s.id << " twice";
            int expected = 1;
            for (const auto* item : s.items) {
                const std::string n = name(*item);
                // Words and selects share one count, so word 1, select 2, word 3 is right. Other
                // items are passed over and do not advance it.
                if (n != "word" && n != "select") continue;
                EXPECT_EQ(item->IntAttribute("id"), expected) << locale << ": scenario " << s.id;
                // Counting goes on from the id found, not the one expected, so a gap is reported
                // once: 1, 2, 4, 5 fails at 4, then expects 5 and passes.
                expected = item->IntAttribute("id") + 1;
            }
        }
    }
}

TEST(PackageScenario, LinesCarryNoLayoutWhitespace) {
    // Text is shown as it stands: a line break or indentation between a
    // line's directions would show up in the text window.
    Story story;
    for (const auto& [locale, doc] : story.both()) {
        for (const auto& s : scenarios(*doc)) {
            for (const auto* item : s.items) {
                if (name(*item) != "word") continue;
                // Collects only the text standing directly in the word; text inside a direction is
                // not looked at.
                std::vector<std::string> runs;
                for (const auto* c = item->FirstChild(); c; c = c->NextSibling()) {
                    if (c->ToText()) runs.push_back(c->Value());
                }
                const std::string where = locale + ": scenario " + std::to_string(s.id) + " word " + item->Attribute("id");
                // This has to stop the test, since front() and back() below must not be called on
                // an empty vector.
                ASSERT_FALSE(runs.empty()) << where << " has no text";
                for (const auto& r : runs) EXPECT_EQ(r.find_first_of("\n\t"), std::string::npos) << where << ": [" << r << "]";
                // Spaces are refused only at the two ends of the whole line. Runs inside it may
                // begin or end with one: "Hello <act/>there" gives "Hello " and "there", which
                // passes.
                EXPECT_NE(runs.front().front(), ' ') << where;
                EXPECT_NE(runs.back().back(), ' ') << where;
            }
        }
    }
}

// What the definition document offers: keys per object, the keys each
// action fades to.
struct Definition {
    std::map<std::string, std::set<std::string>> keys;
    std::map<std::string, std::set<std::string>> actionKeys;

    // If either section is missing, the constructor returns with both maps empty, so every later
    // lookup of an object or action fails as well.
    Definition() {
        const auto doc = package::load("common/xml/definition.xml");
        const auto* root = doc->FirstChildElement();
        const auto* objects = root ? root->FirstChildElement("objects") : nullptr;
        const auto* actions = root ? root->FirstChildElement("actions") : nullptr;
        if (!objects || !actions) {
            ADD_FAILURE() << "definition.xml needs \"objects\" and \"actions\"";
            return;
        }
        for (const auto* o = objects->FirstChildElement(); o; o = o->NextSiblingElement()) {
            // Taking the reference creates the entry at once, so an object without images still
            // counts as defined, with an empty set of keys.
            auto& k = keys[package::attr(*o, "name")];
            const auto* images = o->FirstChildElement("images");
            for (const auto* g = images ? images->FirstChildElement("graphics") : nullptr; g; g = g->NextSiblingElement("graphics")) {
                const auto* srcs = g->FirstChildElement("srcs");
                EXPECT_TRUE(g->Attribute("keys") && srcs && srcs->FirstChildElement("src")) << package::attr(*o, "name");
                // The attribute's whole value is stored as one key; an action's "back" has to
                // equal it exactly to match.
                k.insert(package::attr(*g, "keys"));
            }
        }
        for (const auto* a = actions->FirstChildElement(); a; a = a->NextSiblingElement()) {
            // As with the objects, an action without any fade is still entered, and so is known to
            // checkDirection with nothing to require.
            auto& k = actionKeys[package::attr(*a, "name")];
            package::forEachElement(a, [&](const XMLElement& step) {
                const std::string n = name(step);
                // The comparison with a lets the action element itself pass, as the walk starts
                // from it and its tag is neither fade nor sequence.
                EXPECT_TRUE(n == "fade" || n == "sequence" || &step == a) << "unknown step " << n;
                if (n == "fade" && step.Attribute("back")) k.insert(package::attr(step, "back"));
            });
        }
    }
};

// Checks one direction against the definitions. The ASSERTs leave only the current call, so the
// caller carries on with the next direction and one bad name does not hide the others.
void checkDirection(const Definition& def, const XMLElement& d, const std::string& where) {
    static const std::set<std::string> vocabulary = {"layer", "act", "simultaneous", "bgm", "specialeffect",
                                                     "quelt_sharestart", "quelt_shareend"};
    const std::string n = name(d);
    ASSERT_TRUE(vocabulary.count(n)) << where << ": unknown direction " << n;
    const std::string object = package::attr(d, "object");
    if (n == "layer" || n == "act" || n == "specialeffect") {
        EXPECT_TRUE(def.keys.count(object)) << where << ": object \"" << object << "\" is not defined";
    }
    if (n == "act") {
        const auto action = def.actionKeys.find(package::attr(d, "name"));
        ASSERT_NE(action, def.actionKeys.end()) << where << ": action \"" << package::attr(d, "name") << "\" is not defined";
        // An action names keys but not the object it runs on, so the pair is checked here: if an
        // action fades to "smile", the object of this act needs a graphic whose keys are "smile".
        for (const auto& key : action->second) {
            // The count comes first because at() throws for an object that is not defined, a case
            // already reported above.
            EXPECT_TRUE(def.keys.count(object) && def.keys.at(object).count(key))
                << where << ": " << object << " has no key \"" << key << "\" for action " << action->first;
        }
    }
    if (n == "bgm") {
        // A bgm must name a source or carry a true stop; stop="false" on its own fails.
        EXPECT_TRUE(d.Attribute("src") || d.BoolAttribute("stop")) << where;
    }
    if (n == "simultaneous") {
        // The children follow the same rules, so an unknown name or a missing key is found at any
        // depth of nested groups.
        for (const auto* c = d.FirstChildElement(); c; c = c->NextSiblingElement()) checkDirection(def, *c, where);
    }
}

TEST(PackageScenario, DirectionsUseTheVocabularyAndDefinedObjectsKeysAndActions) {
    Story story;
    // Built once and used for both languages: objects, keys and actions come from the common
    // definition document.
    const Definition def;
    for (const auto& [locale, doc] : story.both()) {
        for (const auto& s : scenarios(*doc)) {
            for (const auto* item : s.items) {
                if (name(*item) != "word") continue;
                const std::string where = locale + ": scenario " + std::to_string(s.id) + " word " + item->Attribute("id");
                for (const auto* d = item->FirstChildElement(); d; d = d->NextSiblingElement()) checkDirection(def, *d, where);
            }
        }
    }
}

// Finds the literal targets in a script by pattern, without running it, so both branches of a
// condition are seen: "a ? jump(12) : jump( 7 )" gives 12 and 7. A computed target such as
// jump(next) yields nothing and goes unchecked.
std::vector<int> scriptJumps(const std::string& script) {
    static const std::regex call(R"(jump\s*\(\s*(\d+))");
    std::vector<int> out;
    for (std::sregex_iterator m(script.begin(), script.end(), call), end; m != end; ++m) out.push_back(std::stoi((*m)[1]));
    return out;
}

TEST(PackageScenario, JumpsAndChoicesLeadToScenariosThatExist) {
    Story story;
    for (const auto& [locale, doc] : story.both()) {
        std::set<int> ids;
        // All ids are gathered before any target is checked, because a jump may lead forward to a
        // scenario that comes later in the document.
        for (const auto& s : scenarios(*doc)) ids.insert(s.id);
        // The init-capture of locale is needed because C++17 does not let a lambda capture a
        // structured binding by its plain name.
        auto check = [&, &locale = locale](int target, const std::string& where) {
            EXPECT_TRUE(ids.count(target)) << locale << ": " << where << " leads to missing scenario " << target;
        };
        for (const auto& s : scenarios(*doc)) {
            const std::string where = "scenario " + std::to_string(s.id);
            for (const auto* item : s.items) {
                const std::string n = name(*item);
                // A jump may carry a fixed target, an expression or both; whichever is present is
                // checked.
                if (n == "jump" && item->Attribute("target")) check(item->IntAttribute("target"), where);
                if (n == "jump") {
                    for (int t : scriptJumps(package::attr(*item, "expression"))) check(t, where);
                }
                if (n == "evaluate") {
                    for (int t : scriptJumps(item->GetText() ? item->GetText() : "")) check(t, where);
                }
                if (n != "select") continue;
                for (const auto* o = item->FirstChildElement("option"); o; o = o->NextSiblingElement("option")) {
                    // an option with neither does nothing when chosen: the reader is stuck
                    EXPECT_TRUE(o->Attribute("target") || o->Attribute("evaluate")) << locale << ": " << where;
                    if (o->Attribute("target")) check(o->IntAttribute("target"), where);
                    for (int t : scriptJumps(package::attr(*o, "evaluate"))) check(t, where);
                }
            }
        }
    }
}

TEST(PackageScenario, ScenarioStartsRunNoScriptByAccident) {
    // Arriving at word 1, the cursor looks up id 0, which is the first item
    // without an id, and runs the jumps and scripts that follow it up to the
    // next line. Those must not exist, or they would run at every start.
    Story story;
    for (const auto& [locale, doc] : story.both()) {
        for (const auto& s : scenarios(*doc)) {
            auto i = s.items.begin();
            while (i != s.items.end() && (*i)->Attribute("id")) ++i;
            // Every item has an id, so there is no place for the lookup of id 0 to land and
            // nothing to check.
            if (i == s.items.end()) continue;
            // Starts behind the item found, which is not itself checked. With a bgm, an evaluate
            // and then word 1, the lookup lands on the bgm and the evaluate fails the test.
            for (++i; i != s.items.end(); ++i) {
                const std::string n = name(**i);
                if (n == "word" || n == "select") break;
                EXPECT_TRUE(n != "jump" && n != "evaluate") << locale << ": scenario " << s.id << " runs a " << n << " on arrival";
            }
        }
    }
}

TEST(PackageScenario, TheStoryExercisesEveryFeatureOfTheReader) {
    Story story;
    // Counts features in the English document only; the items, ids and directions of the Japanese
    // one are held equal by the first test.
    const auto all = scenarios(*story.en);
    std::map<std::string, int> seen;
    // Holds name and colour joined, so the size counts distinct pairs: one speaker shown in two
    // colours counts as two.
    std::set<std::string> speakerColours;
    int lines = 0;
    for (const auto& s : all) {
        for (const auto* item : s.items) {
            const std::string n = name(*item);
            // Guards against null, from which a std::string must not be built.
            const std::string text = item->GetText() ? item->GetText() : "";
            if (n == "word") {
                ++lines;
                if (item->Attribute("speaker")) speakerColours.insert(package::attr(*item, "speaker") + package::attr(*item, "speaker_color"));
                if (!item->Attribute("speaker")) ++seen["narration"];
                if (item->Attribute("fullscreen")) ++seen["fullscreen"];
                // The runs are joined before the search, so the mark is found even when a
                // direction stands between its two characters.
                std::string all_text;
                for (const auto* c = item->FirstChild(); c; c = c->NextSibling()) {
                    if (c->ToText()) all_text += c->Value();
                }
                if (all_text.find("●●") != std::string::npos) ++seen["name in a line"];
                package::forEachElement(item, [&](const XMLElement& d) {
                    // The walk also visits the word itself, which is not a direction.
                    if (&d == item) return;
                    std::string key = name(d);
                    // The two uses of a layer are counted apart, so a story that places layers but
                    // never kills one fails. The same split is made for bgm below.
                    if (key == "layer") key += d.BoolAttribute("kill") ? " kill" : " place";
                    if (key == "bgm") key += d.BoolAttribute("stop") ? " stop" : " src";
                    ++seen[key];
                });
            }
            if (n == "evaluate" && text.find("setLove") != std::string::npos) ++seen["evaluate between lines"];
            if (n == "jump") {
                const std::string expression = package::attr(*item, "expression");
                const auto targets = scriptJumps(expression);
                // The set removes repeated targets, so a jump counts only if it can lead to two
                // different scenarios: jump(5) in both branches does not.
                if (expression.find("getLove") != std::string::npos && std::set<int>(targets.begin(), targets.end()).size() >= 2) {
                    ++seen["jump on love"];
                }
            }
            if (n != "select") continue;
            ++seen["select"];
            for (const auto* o = item->FirstChildElement("option"); o; o = o->NextSiblingElement("option")) {
                if (o->Attribute("target")) ++seen["option target"];
                if (package::attr(*o, "evaluate").find("setLove") != std::string::npos) ++seen["option setLove"];
                if (std::string(o->GetText() ? o->GetText() : "").find("●●") != std::string::npos) ++seen["name in an option"];
            }
        }
    }
    EXPECT_GE(all.size(), 3u);
    EXPECT_GE(lines, 60);
    EXPECT_GE(speakerColours.size(), 3u) << "two speakers and the reader, each with a colour";
    // These two must stop the test, as the lines below index the first scenario and its first
    // three items.
    ASSERT_FALSE(all.empty());
    ASSERT_GE(all[0].items.size(), 3u);
    EXPECT_EQ(all[0].id, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(name(*all[0].items[i]), "word");
        EXPECT_EQ(all[0].items[i]->IntAttribute("id"), i + 1) << "the server seeds comments on lines 1 to 3";
    }
    for (const char* feature : {"narration", "fullscreen", "name in a line", "name in an option", "select", "option target",
                                "option setLove", "evaluate between lines", "jump on love", "layer place", "layer kill",
                                "act", "simultaneous", "bgm src", "bgm stop", "specialeffect", "quelt_sharestart",
                                "quelt_shareend"}) {
        // Looking up a feature that was never counted inserts it with 0, so a missing one fails
        // here under its own name. The names must match the strings used as keys above exactly.
        EXPECT_GT(seen[feature], 0) << "the story has no " << feature;
    }
    EXPECT_GE(seen["select"], 2);
}

}  // namespace
