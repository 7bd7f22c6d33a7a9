// Timeline points and album pictures belong to lines that the story shows.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "package/Package.h"

namespace {

using tinyxml2::XMLElement;

// (scenario, id) -> element name of every line and choice of a scenario document.
std::map<std::pair<int, int>, std::string> shownItems(const std::string& file) {
    std::map<std::pair<int, int>, std::string> out;
    const auto doc = package::load(file);
    const auto* root = doc->FirstChildElement("scenarios");
    // A document without the expected root leaves the map empty, so the lookups in the test then
    // fail one by one with a clear message.
    for (const auto* s = root ? root->FirstChildElement() : nullptr; s; s = s->NextSiblingElement()) {
        const auto* contents = s->FirstChildElement("contents");
        for (const auto* i = contents ? contents->FirstChildElement() : nullptr; i; i = i->NextSiblingElement()) {
            // Entries without an id can't be referred to and are left out. If an id occurs twice
            // in a scenario, the later element name stays.
            if (i->Attribute("id")) out[{s->IntAttribute("id"), i->IntAttribute("id")}] = i->Name();
        }
    }
    return out;
}

TEST(PackageCollection, TimelinePointsAndAlbumPicturesBelongToLinesOfTheStory) {
    const auto collection = package::load("common/xml/collection.xml");
    std::map<std::string, int> kinds;
    std::set<std::pair<int, int>> album;
    // The shared collection is held against both scenario documents, because a point must exist in
    // whichever one is being read.
    for (const std::string file : {"common/xml/scenario.xml", "ja/xml/scenario.xml"}) {
        const auto shown = shownItems(file);
        package::forEachElement(collection.get(), [&](const XMLElement& e) {
            const std::string kind = e.Name();
            if (kind != "quelt_chapter" && kind != "quelt_select" && kind != "quelt_share") return;
            const std::pair<int, int> at{e.IntAttribute("scenario_id"), e.IntAttribute("word_id")};
            const std::string where = kind + " (" + std::to_string(at.first) + ", " + std::to_string(at.second) + ")";
            const auto item = shown.find(at);
            // A fatal assertion returns from the lambda alone, so the walk goes on and reports
            // further elements.
            ASSERT_NE(item, shown.end()) << file << " has no line or choice for " << where;
            // The second round checks existence only. Counting again would double the totals, and
            // every album entry would look like a duplicate.
            if (file != "common/xml/scenario.xml") return;
            ++kinds[kind];
            if (kind == "quelt_select") {
                EXPECT_EQ(item->second, "select") << where;
            }
            if (kind == "quelt_share") {
                EXPECT_EQ(item->second, "word") << where << ": pictures are unlocked by lines";
                // Both the thumbnail and the full picture are needed; one empty attribute is
                // enough to fail.
                EXPECT_FALSE(package::attr(e, "thumbnail").empty() || package::attr(e, "full").empty()) << where;
                EXPECT_TRUE(album.insert(at).second) << where << " twice: only the first would be in the album";
                return;
            }
            // Only chapters and choices get this far. Images without a timeline attribute are not
            // counted, so an element with three images, one of them lacking it, has 2.
            int images = 0;
            for (const auto* i = e.FirstChildElement("image"); i; i = i->NextSiblingElement("image")) {
                images += i->Attribute("timeline") ? 1 : 0;
            }
            EXPECT_TRUE(images >= 1 && images <= 3) << where << " has " << images << " pictures";
        });
    }
    // Without these minimums an empty collection would pass, since the checks above run once per
    // element found.
    EXPECT_GE(kinds["quelt_chapter"] + kinds["quelt_select"], 4);
    EXPECT_GT(kinds["quelt_chapter"], 0);
    EXPECT_GT(kinds["quelt_select"], 0);
    EXPECT_GE(kinds["quelt_share"], 3);
}

}  // namespace
