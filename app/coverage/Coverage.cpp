/*
 * Merges recorded routes into one set of reached ids, then walks the package's scenario document
 * once, comparing each line and option with that set. The walk fills a table row per scenario, a
 * list of what was missed and a running total, and these are joined into the text at the end. The
 * entry point loads the route files and settles which package to use before it asks for the
 * report. One string carries either the finished report or the reason for failure, so the returned
 * bool must be tested before the text is used.
 */
#include "app/coverage/Coverage.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <set>

#include "app/PackageSession.h"
#include "common/Format.h"
#include "engine/ui/Utf8.h"
#include "io/Babel.h"
#include "io/Lang.h"
#include "scene/NovelScene/XmlText.h"

namespace ebrin::app::coverage {

namespace {

using tinyxml2::XMLElement;

// How much of a line the list of what was not reached quotes.
constexpr std::size_t kQuoted = 60;

struct Counts {
    int lines = 0, linesReached = 0, options = 0, optionsReached = 0;
};

std::string share(int reached, int total) {
    // A total of 0 counts as 100%, which also keeps the division from running on zero. The
    // division drops the fraction, so 199 of 200 reads 99% and a non-zero total reads 100% only
    // when everything was reached.
    return format("%d of %d (%d%%)", reached, total, total ? reached * 100 / total : 100);
}

std::string counts(const Counts& c) {
    std::string out = "lines " + share(c.linesReached, c.lines);
    return out + (c.options ? ", options " + share(c.optionsReached, c.options) : ", no choices");
}

// The text of a line or an option as one line, cut to kQuoted characters.
std::string quote(const XMLElement& element) {
    std::string text;
    for (const tinyxml2::XMLNode* node = element.FirstChild(); node; node = node->NextSibling())
        if (const tinyxml2::XMLText* piece = node->ToText()) text += piece->Value();
    text = engine::utf8::singleLine(text);
    // A text of 61 characters keeps its first 59 and gains the ellipsis, 60 in all; one of exactly
    // 60 stays whole.
    return engine::utf8::length(text) > kQuoted ? engine::utf8::prefix(text, kQuoted - 1) + "…" : text;
}

}  // namespace

bool report(const std::vector<Route>& runs, const std::string& packageDir, std::string* text) {
    Route merged;
    for (const Route& run : runs) {
        // The sets drop duplicates, so a line that several runs reached still counts once.
        merged.items.insert(run.items.begin(), run.items.end());
        merged.options.insert(run.options.begin(), run.options.end());
    }
    // Later runs may have been read in another language; theirs is not compared, and their ids are
    // looked up in this one's document.
    const std::string locale = runs.empty() || runs.front().language.empty() ? "en" : runs.front().language;

    PackageSession session(packageDir);
    // Must come before tryFind, which resolves the path for the language in force. A locale code
    // that is not recognised leaves the language as it was.
    if (Lang lang; langOfLocaleCode(locale, &lang)) Babel::getInstance()->setLanguage(lang);
    const auto resolved = Babel::getInstance()->tryFind("xml/scenario.xml");
    if (resolved.isLeft()) {
        *text = resolved.error();
        return false;
    }
    const std::string file = resolved.answer();
    XmlFile xml = readXmlFile(file);
    XMLElement* root = xml.document ? xml.document->FirstChildElement("scenarios") : nullptr;
    // The error is tested even when there is a document, since a failed parse can leave one behind
    // with only part of its content.
    if (!xml.error.empty() || root == nullptr) {
        *text = xml.error.empty() ? file + " has no <scenarios>" : xml.error;
        return false;
    }

    std::string table;
    std::string missed;
    Counts total;
    // An id is entered here before its <contents> is tested, so a scenario without contents still
    // uses up its id, and a later namesake is skipped too.
    std::set<int> seen;
    for (XMLElement* scenario = root->FirstChildElement(); scenario; scenario = scenario->NextSiblingElement()) {
        int id = 0;
        XMLElement* contents = scenario->FirstChildElement("contents");
        // As the reader finds scenarios: by integer id, the first of an id.
        if (scenario->QueryIntAttribute("id", &id) != tinyxml2::XML_SUCCESS || !seen.insert(id).second || !contents)
            continue;
        Counts c;
        for (XMLElement* item = contents->FirstChildElement(); item; item = item->NextSiblingElement()) {
            int itemId = 0;
            // An item without an integer id cannot be named by a route, so it enters neither the
            // totals nor the missed list.
            if (item->QueryIntAttribute("id", &itemId) != tinyxml2::XML_SUCCESS) continue;
            if (std::strcmp(item->Name(), "word") == 0) {
                // Only <word> counts as a line. The routes' items hold shown choices as well, but
                // a <select> is measured by its options alone.
                ++c.lines;
                if (merged.items.count({id, itemId})) {
                    ++c.linesReached;
                } else {
                    missed += format("  %s:%d: line %d of scenario %d: ", file.c_str(), item->GetLineNum(), itemId, id) +
                              quote(*item) + "\n";
                }
            } else if (std::strcmp(item->Name(), "select") == 0) {
                // Options carry no id of their own and are numbered from 1 in document order, as
                // the route file numbers them. The increment sits in the look-up so that it runs
                // once per option: the second option of choice 19 in scenario 1 is sought as {1,
                // 19, 2}.
                int number = 0;
                for (XMLElement* option = item->FirstChildElement("option"); option;
                     option = option->NextSiblingElement("option")) {
                    ++c.options;
                    if (merged.options.count({id, itemId, ++number})) {
                        ++c.optionsReached;
                    } else {
                        missed += format("  %s:%d: option %d of choice %d in scenario %d: ", file.c_str(),
                                         option->GetLineNum(), number, itemId, id) +
                                  quote(*option) + "\n";
                    }
                }
            }
        }
        table += format("  scenario %d: ", id) + counts(c) + "\n";
        total.lines += c.lines;
        total.linesReached += c.linesReached;
        total.options += c.options;
        total.optionsReached += c.optionsReached;
    }
    *text = format("Route coverage of %zu run%s: %s (%s)\n", runs.size(), runs.size() == 1 ? "" : "s", file.c_str(),
                   locale.c_str()) +
            table + "  all: " + counts(total) + "\n" +
            (missed.empty() ? "Every line and option was reached.\n" : "Not reached:\n" + missed);
    return true;
}

int run(const Options& options) {
    std::vector<Route> runs;
    for (const std::string& file : options.files) {
        Route route;
        std::string error;
        if (!readRoute(file, &route, &error)) {
            std::fprintf(stderr, "ebrin coverage: %s\n", error.c_str());
            // One unreadable route ends the command, since a report without it would show as
            // missed what that run had reached.
            return 2;
        }
        runs.push_back(std::move(route));
    }
    std::string package = options.packageDir;
    // An explicit package wins. Otherwise runs that all name package A use A, while runs naming A
    // and B, or a first run naming none, fall back to the default.
    if (package.empty()) {
        package = options.defaultPackageDir;
        // The runs' own package, when they agree on one.
        if (!runs.empty() && !runs.front().package.empty()) {
            bool same = true;
            for (const Route& r : runs) same = same && r.package == runs.front().package;
            if (same) package = runs.front().package;
        }
    }
    std::string text;
    if (!report(runs, package, &text)) {
        std::fprintf(stderr, "ebrin coverage: %s\n", text.c_str());
        return 2;
    }
    std::cout << text << std::flush;
    return 0;
}

}  // namespace ebrin::app::coverage
