// The front end end to end: the ebrin shell, in process, headless and
// scripted, on a fresh data folder with the embedded server. A new reader
// goes from the title through the roulette, the welcome and the name entry
// to the story, moves two settings and opens the backlog; started again, the
// reader is welcomed back, finds the settings kept, and a switch to Japanese
// returns to the title in Japanese.
//
// Screenshots and dumps stay in <build>/screenshots/frontend/ for a reader's eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/RunEbrin.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsStore.h"
#include "io/SettingsKeys.h"

namespace ebrin::app {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::subtree;

const std::string kScripts = std::string(EBRIN_SOURCE_DIR) + "/tests/app/frontend";

class FrontEndRun : public ::testing::Test, protected testing::RunEbrin {
 protected:
  // Plays a script of the run's folder, where it writes.
  int playScript(const std::string& name, std::vector<std::string> extra = {}) {
    return playFile(dir + "/" + name, std::move(extra));
  }
  std::string dump(const std::string& name) const { return readFile(dir + "/" + name); }

  const std::string dir = testing::prepareRun("frontend", kScripts, {"first_start.script", "restart.script"});
};

TEST_F(FrontEndRun, ANewReaderGetsANameAndJewelsAndComesBackToThemKept) {
  engine::LogCapture logs;
  ASSERT_EQ(playScript("first_start.script", {"--roulette-start", "2"}), 0);
  // Two presents of the sample server (100 and 30), then the roulette's segment 0 (150).
  for (const char* change : {"change point to 1000", "change point to 1030", "change point to 1180"})
    EXPECT_TRUE(logs.contains(change)) << change;
  const std::string name = subtree(dump("name.txt"), "SplashScene");
  EXPECT_NE(name.find("EditBox tag=10005"), std::string::npos) << name;
  EXPECT_NE(name.find("text=\"Aoi\""), std::string::npos);
  EXPECT_NE(name.find("/common_ui/name_button_ok.webp\""), std::string::npos);
  EXPECT_TRUE(logs.contains("{\"data\":{\"name\":\"Aoi\"},\"result\":true}"));
  EXPECT_NE(subtree(dump("first_lines.txt"), "WordLayer").find("text=\"“Heeey! Aoi! Over here!”\""),
            std::string::npos);
  EXPECT_NE(dump("settings.txt").find("SettingScene tag=-1 z=100"), std::string::npos);
  const std::string backlog = subtree(dump("backlog.txt"), "LogScene");
  EXPECT_NE(backlog.find("text=\"“It will be finished. I'm making it.”\""), std::string::npos) << backlog;
  EXPECT_NE(backlog.find("text=\"Mio\""), std::string::npos);
  for (const char* shot : {"title", "roulette", "spin", "payout", "welcome", "name_refused", "name", "reading", "settings", "backlog"})
    EXPECT_GT(fs::file_size(dir + "/" + shot + ".png"), 0u) << shot;

  const std::size_t restart = logs.size();
  ASSERT_EQ(playScript("restart.script"), 0);
  EXPECT_FALSE(logs.contains("change point to", restart)) << "no present paid twice, no second roulette";
  // The text speed moved towards fast: 3 − 2 × speed seconds.
  EXPECT_TRUE(logs.contains("Text Speed: 1.2", restart));
  EXPECT_NE(subtree(dump("settings_again.txt"), "SettingScene").find("text=\"Aoi\""), std::string::npos);
  const std::string title = dump("title_ja.txt");
  EXPECT_NE(title.find("/ja/project/rn_tolvan/title.webp\""), std::string::npos) << title;
  EXPECT_NE(title.find("/ja/ui/notice_desc_welcomeback.webp\""), std::string::npos);
  EXPECT_EQ(title.find("NovelScene"), std::string::npos);
  for (const char* shot : {"welcome_back", "arrow", "language", "title_ja", "welcome_ja"})
    EXPECT_GT(fs::file_size(dir + "/" + shot + ".png"), 0u) << shot;

  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  ASSERT_TRUE(store->open(dataDir() + "/settings.db"));
  EXPECT_NEAR(store->getFloatForKey(keys::kTextSpeedKey, 0), 0.87f, 0.01f);
  EXPECT_NEAR(store->getFloatForKey(keys::kBGMKey, 0), 0.19f, 0.01f);
  EXPECT_EQ(store->getIntegerForKey(keys::kBabelLanguage, 0), 2);
  EXPECT_EQ(store->getStringForKey(keys::kUsernameKey, ""), "Aoi");
  engine::SettingsStore::destroyInstance();
}

}  // namespace
}  // namespace ebrin::app
