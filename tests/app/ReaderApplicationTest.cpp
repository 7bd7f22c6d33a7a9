// The application object and the shell's wiring: start-up, background and
// foreground, typed text, the starting language and the API server.
#include "app/ReaderApplication.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Device.h"
#include "app/RunEbrin.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/input/TextInput.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"
#include "io/Keychain.h"
#include "io/SettingsKeys.h"

namespace ebrin::app {
namespace {

// Two fixtures split the work. The first builds a ReaderApplication or a Device inside the test
// and reads the effects off the director, the audio engine, the keychain and the captured log. The
// second plays short scripts through RunEbrin, then checks the exit status and what the run left
// in its data folder. Both rely on process-wide singletons, so what a test opens, attaches or
// plays has to be put down before the next one starts.
class ReaderApplicationTest : public engine::testing::EngineTest {
protected:
    void TearDown() override {
        // Music started by a test would otherwise outlive it in the singleton.
        engine::AudioEngine::destroyInstance();
        EngineTest::TearDown();
    }
};

TEST_F(ReaderApplicationTest, LaunchMakesTheSecretSetsTheFrameRateLogsTheSearchPathsAndNeedsNoNetwork) {
    engine::FileUtils::getInstance()->setSearchPaths({EBRIN_PACKAGE_DIR});
    // Both settings start out different from what launch should leave, so the checks below can't
    // pass on values that were already there.
    director()->setAnimationInterval(0.5);
    director()->setDisplayStats(true);
    Options options;
    options.devMenu = true;
    ReaderApplication app(options);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    // One sixtieth of a second, compared exactly: a value rounded through float would fail.
    EXPECT_EQ(director()->getAnimationInterval(), 0.016666666666666666);
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_FALSE(Keychain::getKeyForIdentifier(keys::kSecretKey).empty());
    EXPECT_EQ(logs().count(EBRIN_PACKAGE_DIR), 1u);
    stepFrames(1);
    EXPECT_STREQ(director()->getRunningScene()->getKind(), "DevMenuScene");
    // The start-up report has no address to go to: it fails, and says nothing.
    stepFrames(10);
    EXPECT_EQ(logs().count("1"), 0u);
}

TEST_F(ReaderApplicationTest, BackgroundStopsDrawingAndPausesTheMusicForegroundResumesBoth) {
    engine::FileUtils::getInstance()->setSearchPaths({EBRIN_PACKAGE_DIR});
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // The path is relative and resolves through the search path set above. Without music really
    // playing, the pause checks would prove nothing.
    audio->playMusic("common/asset/sound/bgm/bgm_harbor.m4a", true);
    ASSERT_TRUE(audio->isMusicPlaying());
    Options options;
    ReaderApplication app(options);
    runScene();

    app.applicationDidEnterBackground();
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_TRUE(audio->isMusicPaused());
    EXPECT_FALSE(audio->isMusicPlaying());

    app.applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_FALSE(audio->isMusicPaused());
    EXPECT_TRUE(audio->isMusicPlaying());
}

TEST_F(ReaderApplicationTest, TypedTextAndEditingKeysReachTheFocusedField) {
    // Editing keys are only recorded, in order, and never change `text`; so "Mioちゃん" is still
    // whole after BackSpace.
    struct Field : engine::TextInputReceiver {
        std::string text;
        std::vector<std::string> events;
        void insertText(const std::string& utf8) override { text += utf8; }
        void setComposition(const std::string&, int) override {}
        void deleteBackward() override { events.push_back("back"); }
        void confirm() override { events.push_back("return"); }
        void cancel() override { events.push_back("escape"); }
    } field;
    engine::TextInput::getInstance()->attach(&field, SDL_Rect{0, 0, 100, 20});
    Device device;
    device.typeText("Mio");
    device.typeText("ちゃん");
    EXPECT_TRUE(device.pressKey("BackSpace"));
    EXPECT_TRUE(device.pressKey("Return"));
    EXPECT_TRUE(device.pressKey("Escape"));
    // An unsupported key reports false, and the three-entry event list below shows it delivered
    // nothing.
    EXPECT_FALSE(device.pressKey("F13"));
    // The singleton was given the address of a local, so it must let go before `field` leaves
    // scope.
    engine::TextInput::getInstance()->detach(&field);
    EXPECT_EQ(field.text, "Mioちゃん");
    EXPECT_EQ(field.events, (std::vector<std::string>{"back", "return", "escape"}));
}

class ShellWiringTest : public ::testing::Test, protected testing::RunEbrin {};

TEST_F(ShellWiringTest, LangSetsTheStartingLanguage) {
    ASSERT_EQ(play("quit\n", {"--lang", "zh-TW", "--dev-menu"}), 0);
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    ASSERT_TRUE(store->open(dataDir() + "/settings.db"));
    // The fallback of -1 keeps a key that was never written from passing as a language.
    EXPECT_EQ(store->getIntegerForKey(keys::kBabelLanguage, -1), 5);
    // Closes the singleton's hold on this run's store before another test uses it.
    engine::SettingsStore::destroyInstance();
}

TEST_F(ShellWiringTest, TheEmbeddedServerStartsUnlessAnotherIsNamed) {
    // The expected address stops at the colon because the port is not fixed; "(embedded)" is what
    // tells this server from a named one.
    ASSERT_EQ(play("expect-log API server: http://127.0.0.1:\nexpect-log (embedded)\nquit\n", {"--dev-menu"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dataDir() + "/server.db"));

    // A second RunEbrin has its own data folder, so the server.db made above can't be mistaken for
    // one made here.
    testing::RunEbrin other;
    ASSERT_EQ(other.play("expect-log API server: http://127.0.0.1:9\nquit\n",
                         {"--dev-menu", "--api-url", "http://127.0.0.1:9"}),
              0);
    EXPECT_FALSE(std::filesystem::exists(other.dataDir() + "/server.db"));

    // The next run in this process does not inherit the server named before.
    testing::RunEbrin third;
    ASSERT_EQ(third.play("expect-log (embedded)\nquit\n", {"--dev-menu"}), 0);
}

}  // namespace
}  // namespace ebrin::app
