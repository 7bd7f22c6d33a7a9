// Escape over screens within screens, in scripted runs of the ebrin shell on
// the sample novel: each press sends away only the frontmost one, as its own
// cancel or close button would, and the one under it stays until the next
// press. Screenshots and dumps stay in <build>/screenshots/escape/ for a
// reader's eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/RunEbrin.h"
#include "engine/store/SettingsStore.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

const std::string kDir = std::string(EBRIN_SCREENSHOT_DIR) + "/escape";

// Whether the dump has a node of `kind`.
bool shows(const std::string& dump, const std::string& kind) {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(line.find_first_not_of(' '), kind.size() + 5, kind + " tag=") == 0) return true;
    }
    return false;
}

struct Nested {
    const char* name;
    const char* open;                // a script that opens the screens, the last one in front
    std::vector<std::string> kinds;  // the screens it opens, as dump names them, the back one first
    const char* notInLog = nullptr;  // what the log would say had an Escape confirmed instead
    const char* album = nullptr;     // the album's unlocked pictures, before the run
    // The front one is a scene of its own: while it shows, dump prints nothing else.
    bool frontIsAScene = false;
};

// The settings, their name editor, and the notice that refuses an empty name.
const char* const kOpenTheNameNotice =
    "wait 1.5\nkey Escape\nwait 1\ntap-node picture=ui/menu_item_menutext_settings.webp\nwait 1\n"
    "tap-node picture=ui/settings_name.webp\nwait-for node kind=NameEditor\nwait 0.5\ntap-node kind=EditBox\n"
    "key BackSpace\nkey BackSpace\nkey BackSpace\nkey Return\nwait-for node picture=ui/notice_desc_errorname.webp\n"
    "wait 0.5\n";

const Nested kNested[] = {
    {"TheRestartPromptOverTheTimeline",
     "wait 1.5\ntap-node picture=common_ui/button_menu.webp\nwait 1\n"
     "tap-node picture=ui/menu_item_menutext_timeline.webp\nwait 1\n"
     "tap-node picture=asset/image/timeline/ribbon_ch1.webp\nwait-for node kind=TimelineAlert\n",
     {"GalleryLayer", "TimelineAlert"}},
    // The question is cancelled: nothing is reported.
    {"TheReportQuestionOverTheCommentList",
     "timeout 60\nwait-for log comment: And so it begins!\ntap-node picture=common_ui/bar_comment_straight.webp\n"
     "wait-for node kind=AllCommentLayer\nwait 0.5\ntap-node picture=common_ui/comment_icon.webp\n"
     "wait-for node kind=CommentNotice\n",
     {"AllCommentLayer", "CommentNotice"},
     "abuse.php"},
    // An empty name is refused with a notice over the editor; Escape is its OK.
    {"TheNameNoticeOverTheNameEditorOverTheSettings", kOpenTheNameNotice,
     {"SettingScene", "NameEditor", "PopupAlertLayer"}},
    {"TheLanguagePickerOverTheSettings",
     "wait 1.5\nkey Escape\nwait 1\ntap-node picture=ui/menu_item_menutext_settings.webp\nwait 1\n"
     "tap-node picture=ui/settings_language.webp\nwait-for node kind=LanguagePicker\nwait 0.5\n",
     {"SettingScene", "LanguagePicker"}},
    {"TheAlbumViewerOverTheAlbum",
     "wait 1.5\nkey Escape\nwait 1\ntap-node picture=ui/menu_item_menutext_album.webp\nwait 1\n"
     "tap-node picture=asset/image/album/thumb_tea.webp\nwait-for node kind=AlbumImageScene\nwait 0.5\n",
     {"GalleryLayer", "AlbumImageScene"},
     nullptr,
     "<unlocked s=\"2\" w=\"5\"/>",
     true},
};

void PrintTo(const Nested& c, std::ostream* out) { *out << c.name; }

class EscapeRun : public ::testing::TestWithParam<Nested>, protected testing::RunEbrin {};
class EscapeRunTest : public ::testing::Test, protected testing::RunEbrin {};

TEST_P(EscapeRun, ClosesOnlyTheFrontmostScreen) {
    const Nested& c = GetParam();
    const std::string dir = kDir + "/" + c.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (c.album) {
        ASSERT_TRUE(testing::editSettings(
            dataDir(), [&](engine::SettingsStore& store) { store.setStringForKey("album_gallery", c.album); }));
    }
    // A dump with every screen open, then one after each Escape.
    std::string script = std::string(c.open) + "dump 0.txt\nscreenshot 0.png\n";
    for (std::size_t i = 1; i <= c.kinds.size(); ++i)
        script += "key Escape\nwait 1\ndump " + std::to_string(i) + ".txt\nscreenshot " + std::to_string(i) + ".png\n";
    std::ofstream(dir + "/run.script") << script << "wait-for answers\nquit\n";
    ASSERT_EQ(playFile(dir + "/run.script", {"--scene", "novel", "--log-level", "debug", "--log-file",
                                              dir + "/log.txt"}),
              0)
        << script;

    for (std::size_t escapes = 0; escapes <= c.kinds.size(); ++escapes) {
        SCOPED_TRACE(std::to_string(escapes) + " Escape(s)");
        const std::string dump = readFile(dir + "/" + std::to_string(escapes) + ".txt");
        ASSERT_FALSE(dump.empty());
        for (std::size_t k = 0; k < c.kinds.size(); ++k) {
            if (c.frontIsAScene && escapes == 0 && k + 1 < c.kinds.size()) continue;
            EXPECT_EQ(shows(dump, c.kinds[k]), k < c.kinds.size() - escapes) << c.kinds[k] << "\n" << dump;
        }
    }
    // Cancelled, not confirmed; and the last Escape did not open the menu (nor
    // did the language picker take the reader to the title screen).
    if (c.notInLog) {
        EXPECT_EQ(readFile(dir + "/log.txt").find(c.notInLog), std::string::npos) << c.notInLog;
    }
    EXPECT_NE(readFile(dir + "/" + std::to_string(c.kinds.size()) + ".txt").find("Layer tag=-1 z=10 pos=(-448, 0)"),
              std::string::npos);
}

// A dialog fading out is gone as far as the reader can tell: a second Escape
// at once goes to the screen under it.
TEST_F(EscapeRunTest, ASecondEscapeWhileADialogFadesOutClosesTheOneUnderIt) {
    const std::string dir = kDir + "/quick";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir + "/run.script") << kOpenTheNameNotice << "key Escape\nkey Escape\nwait 1\ndump end.txt\nquit\n";
    ASSERT_EQ(playFile(dir + "/run.script", {"--scene", "novel"}), 0);
    const std::string dump = readFile(dir + "/end.txt");
    EXPECT_TRUE(shows(dump, "SettingScene")) << dump;
    EXPECT_FALSE(shows(dump, "NameEditor")) << dump;
    EXPECT_FALSE(shows(dump, "PopupAlertLayer")) << dump;
}

INSTANTIATE_TEST_SUITE_P(Nested, EscapeRun, ::testing::ValuesIn(kNested),
                         [](const ::testing::TestParamInfo<Nested>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ebrin::app
