// Every speaker's name reads on the name tab of the text window: its colour
// has a contrast of at least 4.5:1 (as the web's guidelines measure it)
// against every point of the tab where the name may stand, in every
// language's scenario.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "package/Package.h"
#include "support/Contrast.h"

namespace {

using ebrin::testing::contrast;
using ebrin::testing::Rgb;

// The tab inside its outline, left of its lantern, as package/tools/ebrin_art/interface.py
// draws it (NAME_TAB, 16, 14, 384, 70, in the picture's pixels).
constexpr int kLeft = 26, kTop = 20, kRight = 330, kBottom = 64;

TEST(SpeakerColours, EveryNameReadsOnTheTextWindowsNameTab) {
    const std::string path = package::root() + "/" + *package::resolve("en", "common_ui/frame.webp");
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* frame = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(frame, nullptr);
    std::set<Rgb> tab;
    for (int y = kTop; y < kBottom; ++y) {
        const auto* row = static_cast<const Uint8*>(frame->pixels) + y * frame->pitch;
        for (int x = kLeft; x < kRight; ++x) {
            const Uint8* p = row + 4 * x;
            EXPECT_EQ(p[3], 255) << "the tab is opaque at " << x << "," << y;
            tab.insert({p[0], p[1], p[2]});
        }
    }
    SDL_FreeSurface(frame);

    std::set<std::string> colours;
    for (const std::string locale : {"en", "ja"}) {
        auto doc = package::loadFor(locale, "xml/scenario.xml");
        ASSERT_TRUE(doc);
        package::forEachElement(doc.get(), [&](const tinyxml2::XMLElement& e) {
            if (const char* colour = e.Attribute("speaker_color")) colours.insert(colour);
        });
    }
    ASSERT_GE(colours.size(), 3u);
    for (const std::string& colour : colours) {
        const Rgb c{std::stoi(colour.substr(1, 2), nullptr, 16), std::stoi(colour.substr(3, 2), nullptr, 16),
                    std::stoi(colour.substr(5, 2), nullptr, 16)};
        double worst = 21;
        for (const Rgb& point : tab) worst = std::min(worst, contrast(c, point));
        EXPECT_GE(worst, 4.5) << colour;
    }
}

}  // namespace
