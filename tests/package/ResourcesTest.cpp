// Every file the reader asks for exists in the sample novel, for English and
// for Japanese, and the per-language files say what their languages need.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "package/Package.h"

namespace {

using package::resolve;

// Puts each entry on an indented line of its own, so one failure message can show the complete
// list.
std::string missingList(const std::vector<std::string>& missing) {
    std::string out;
    for (const auto& m : missing) out += "\n  " + m;
    return out;
}

TEST(PackageResources, EveryPathTheReaderNamesResolvesInEnglishAndJapanese) {
    const auto paths = package::namedResources();
    std::vector<std::string> missing;
    for (const std::string locale : {"en", "ja"}) {
        for (const auto& path : paths) {
            // Collected instead of asserted at once, so a single run names every gap in both
            // languages.
            if (!resolve(locale, path)) missing.push_back(locale + ": " + path);
        }
    }
    EXPECT_TRUE(missing.empty()) << "not found:" << missingList(missing);
}

TEST(PackageResources, EveryPathTheDocumentsReferenceResolves) {
    std::vector<std::string> missing;
    size_t checked = 0;
    for (const std::string locale : {"en", "ja"}) {
        for (const auto& ref : package::documentReferences(locale)) {
            ++checked;
            if (!resolve(locale, ref.path)) missing.push_back(locale + ": " + ref.path + " (" + ref.from + ")");
        }
    }
    // Guards against a pass by default: documents that failed to load or lost their references
    // would leave nothing to check. The count covers both languages together.
    EXPECT_GT(checked, 50u);
    EXPECT_TRUE(missing.empty()) << "not found:" << missingList(missing);
}

TEST(PackageResources, JapaneseHasItsOwnCopyOfEveryTextPicture) {
    // ui/ holds the pictures that carry words; the stories' pictures with
    // words (title, end card, chapter ribbons) are listed by hand.
    std::vector<std::string> paths;
    for (const auto& path : package::namedResources()) {
        // Searching backwards from position 0 can only match at the start, so "common_ui/..." is
        // not taken. The length test keeps size() - 5 from wrapping around for short paths.
        if (path.rfind("ui/", 0) == 0 && path.size() > 5 && path.substr(path.size() - 5) == ".webp") paths.push_back(path);
    }
    for (const char* path : {"project/rn_tolvan/title.webp", "asset/image/parts/bg_end.webp",
                             "common_ui/footer_lu_soon.webp", "common_ui/notice_button_lower_cancel.webp",
                             "xml/scenario.xml", "text.xml"}) {
        paths.push_back(path);
    }
    std::vector<std::string> missing;
    for (const auto& path : paths) {
        // Asks for the file itself, because resolve would fall back to the shared copy and hide a
        // missing Japanese one.
        if (!package::exists("ja/" + path)) missing.push_back(path);
    }
    EXPECT_TRUE(missing.empty()) << "no ja/ copy of:" << missingList(missing);
}

TEST(PackageResources, PressedPicturesLookDifferentFromTheirNormalOnes) {
    const auto named = package::namedResources();
    const std::set<std::string> all(named.begin(), named.end());
    size_t pairs = 0;
    for (const auto& path : named) {
        for (const std::string suffix : {"_on.webp", "_selected.webp"}) {
            // The length test comes first, since a path shorter than the suffix would make the
            // unsigned subtraction wrap around.
            if (path.size() <= suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
            // "ui/a_on.webp" loses its last 8 characters and becomes "ui/a.webp".
            const std::string normal = path.substr(0, path.size() - suffix.size()) + ".webp";
            if (!all.count(normal)) continue;  // "switch_on" and its "switch_off" are two states, not a press
            for (const std::string locale : {"en", "ja"}) {
                const auto pressed = resolve(locale, path), plain = resolve(locale, normal);
                ASSERT_TRUE(pressed && plain) << path;
                // Compares file contents byte by byte, so a pressed picture that is a mere copy of
                // the normal one fails. Either may come from the locale's folder or the shared
                // one.
                EXPECT_NE(package::readFile(*pressed), package::readFile(*plain)) << *pressed << " equals " << *plain;
                ++pairs;
            }
        }
    }
    // Each pair counts once per language, so 11 pairs of pictures are enough to get past 20.
    EXPECT_GT(pairs, 20u);
}

// The identifiers that every language's text document must define; additional ones are allowed.
const std::vector<std::string> kTextIds = {"share_text",   "comment_count",  "name_count",   "album_top",
                                           "shop_chapters", "shop_endings", "lineup_message", "lineup_items"};

TEST(PackageResources, EveryLanguageHasItsOwnTextDocumentWithEveryIdentifier) {
    for (const auto& locale : package::kLocales) {
        SCOPED_TRACE(locale);
        // English has no text document of its own folder in this check: it uses the shared one.
        // The others must bring their own, so no fallback is accepted.
        const std::string file = (locale == "en" ? std::string("common") : locale) + "/text.xml";
        ASSERT_TRUE(package::exists(file)) << file;
        const auto doc = package::load(file);
        const auto* texts = doc->FirstChildElement();
        ASSERT_TRUE(texts && std::string(texts->Name()) == "texts") << file << ": the first element must be \"texts\"";
        std::set<std::string> found;
        for (const auto* t = texts->FirstChildElement("text"); t; t = t->NextSiblingElement("text")) {
            const std::string name = package::attr(*t, "name");
            const std::string text = t->GetText() ? t->GetText() : "";
            if (!found.insert(name).second) continue;  // the reader takes the first
            // An element without text has a null GetText and was turned into "", which is reported
            // here.
            EXPECT_FALSE(text.empty()) << name;
            // The search moves on by two characters after each find, so the second sign of a "%%"
            // is not taken for a new start: in "50%% off" the hit is at 2 and the search resumes
            // at 4. A lone "%" at the very end fails too, as only one character is left to
            // compare.
            if (name == "shop_chapters" || name == "shop_endings") {
                // passed through printf with no arguments: only "%%" may appear
                for (size_t i = text.find('%'); i != std::string::npos; i = text.find('%', i + 2)) {
                    EXPECT_EQ(text.compare(i, 2, "%%"), 0) << name << " has a conversion: " << text;
                }
            }
        }
        // Runs after the whole document has been read, so the order of the texts doesn't matter.
        for (const auto& id : kTextIds) EXPECT_TRUE(found.count(id)) << "missing \"" << id << "\" in " << file;
    }
}

}  // namespace
