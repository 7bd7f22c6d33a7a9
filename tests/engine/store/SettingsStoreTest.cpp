#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

class SettingsStoreTest : public testing::EngineTest {
protected:
    SettingsStore* store() { return SettingsStore::getInstance(); }
    std::string path() { return dataDir() + "/settings.db"; }
    void reopen() {
        SettingsStore::destroyInstance();
        ASSERT_TRUE(store()->open(path()));
    }
};

TEST_F(SettingsStoreTest, AbsentKeysGiveTheirDefaults) {
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 900);
    EXPECT_EQ(store()->getStringForKey("kUsernameKey", "???"), "???");
    EXPECT_TRUE(store()->getBoolForKey("kParallaxKey", true));
    EXPECT_FLOAT_EQ(store()->getFloatForKey("kTextSpeedKey", 0.5f), 0.5f);
    EXPECT_DOUBLE_EQ(store()->getDoubleForKey("kNextPresentKey", 1.0), 1.0);
    EXPECT_FALSE(store()->hasKey("kPointKey"));
}

TEST_F(SettingsStoreTest, EveryTypeRoundTripsExactlyThroughAReopen) {
    const std::string text = std::string("<timeline state=\"a&amp;b\"/>\0tail", 32) + "名前";
    store()->setBoolForKey("b", true);
    store()->setIntegerForKey("i", -2147483647 - 1);
    store()->setFloatForKey("f", 1717171717.0f);  // a server time kept as a 32-bit float
    store()->setDoubleForKey("d", 0.1 + 0.2);
    store()->setStringForKey("s", text);
    store()->setStringForKey("empty", "");
    EXPECT_EQ(store()->getIntegerForKey("i"), -2147483647 - 1);  // visible before the flush
    ASSERT_TRUE(store()->flush());
    reopen();
    EXPECT_TRUE(store()->getBoolForKey("b", false));
    EXPECT_EQ(store()->getIntegerForKey("i"), -2147483647 - 1);
    EXPECT_EQ(store()->getFloatForKey("f"), 1717171717.0f);
    EXPECT_EQ(store()->getDoubleForKey("d"), 0.1 + 0.2);
    EXPECT_EQ(store()->getStringForKey("s"), text);
    EXPECT_EQ(store()->getStringForKey("empty", "default"), "");
}

TEST_F(SettingsStoreTest, AValueIsReadOnlyWithTheTypeItWasWrittenWith) {
    store()->setIntegerForKey("kPointKey", 5);
    store()->setBoolForKey("kParallaxKey", false);
    EXPECT_EQ(store()->getStringForKey("kPointKey", "none"), "none");
    EXPECT_FLOAT_EQ(store()->getFloatForKey("kPointKey", 2.5f), 2.5f);
    EXPECT_EQ(store()->getIntegerForKey("kParallaxKey", 7), 7);
    EXPECT_TRUE(store()->getBoolForKey("kPointKey", true));
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 0), 5);  // its own type still reads
    EXPECT_TRUE(logs().contains("\"kPointKey\" holds an integer, not a string"));
    EXPECT_TRUE(logs().contains("\"kParallaxKey\" holds a bool, not an integer"));

    // Writing another type replaces the value and its type.
    store()->setStringForKey("kPointKey", "x");
    EXPECT_EQ(store()->getStringForKey("kPointKey"), "x");
    store()->removeValueForKey("kPointKey");
    EXPECT_FALSE(store()->hasKey("kPointKey"));
}

TEST_F(SettingsStoreTest, UnflushedWritesAreCommittedWhenTheStoreCloses) {
    store()->setIntegerForKey("late", 3);
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("late"), 3);
}

TEST_F(SettingsStoreTest, TheFileAndItsFolderArePrivate) {
    store()->setStringForKey("kSecretKey", "0123456789abcdef");
    store()->flush();
    SettingsStore::destroyInstance();
    const std::string folder = dataDir() + "/fresh";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(store()->open(folder + "/settings.db"));
    store()->setIntegerForKey("x", 1);
    store()->flush();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const char* suffix : {"", "-wal"}) {
        ASSERT_EQ(::stat((folder + "/settings.db" + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
}

TEST_F(SettingsStoreTest, TheDefaultFileLivesInTheWritableFolder) {
    SettingsStore::destroyInstance();
    FileUtils::getInstance()->setWritablePath(dataDir() + "/home");
    store()->setIntegerForKey("k", 1);
    EXPECT_EQ(store()->getPath(), dataDir() + "/home/settings.db");
}

TEST_F(SettingsStoreTest, AFileThatIsNotAStoreIsMovedAsideAndAFreshStoreStarts) {
    SettingsStore::destroyInstance();
    const std::string garbage = std::string("this is not a database, just text\n") + std::string(5000, 'z');
    {
        std::ofstream(path(), std::ios::binary) << garbage;
    }
    ASSERT_TRUE(store()->open(path()));
    EXPECT_TRUE(logs().contains("is not a settings store; moved it to"));
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 900);
    store()->setIntegerForKey("kPointKey", 1000);
    EXPECT_TRUE(store()->flush());
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 1000);

    // The old bytes are kept beside it.
    bool found = false;
    for (const std::string& line : logs().texts()) {
        const std::size_t at = line.find("moved it to ");
        if (at == std::string::npos) continue;
        std::string aside = line.substr(at + 12);
        aside = aside.substr(0, aside.find(" and started"));
        std::ifstream in(aside, std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, garbage);
        found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(SettingsStoreTest, AStoreLockedByAnotherProcessIsLeftInPlace) {
    store()->setIntegerForKey("kPointKey", 1000);
    ASSERT_TRUE(store()->flush());
    SettingsStore::destroyInstance();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "INSERT OR REPLACE INTO settings VALUES ('held', 1, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(store()->open(path()));
    EXPECT_FALSE(logs().contains("not a settings store"));
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 900);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    reopen();
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 1000);
}

TEST_F(SettingsStoreTest, AnUnusablePathIsReportedAndNothingCrashes) {
    SettingsStore::destroyInstance();
    EXPECT_FALSE(store()->open("/proc/definitely/not/here/settings.db"));
    EXPECT_FALSE(store()->isOpen());
    EXPECT_EQ(store()->getIntegerForKey("k", 4), 4);
    store()->setIntegerForKey("k", 5);
    EXPECT_TRUE(logs().contains("the value of \"k\" is lost"));
    EXPECT_FALSE(store()->flush());
}

// A child process writes and commits in a tight loop and is killed without
// warning; every key must read back at a value of some commit.
TEST_F(SettingsStoreTest, SurvivesTheWriterBeingKilledMidWrite) {
    SettingsStore::destroyInstance();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        SettingsStore* s = SettingsStore::getInstance();
        if (!s->open(path())) ::_exit(2);
        const std::string big(4096, 'q');
        for (int round = 1;; ++round) {
            for (int k = 0; k < 8; ++k) {
                const std::string key = "key" + std::to_string(k);
                s->setIntegerForKey(key, round);
                s->setStringForKey(key + ".text", std::to_string(round) + ":" + big);
                s->setDoubleForKey(key + ".double", round * 0.5);
            }
            s->flush();
            if (round % 50 == 0) {
                const char beat = 'x';
                if (::write(ready[1], &beat, 1) != 1) ::_exit(3);
            }
        }
    }
    ::close(ready[1]);
    // Let it commit a few hundred rounds, then kill it mid-loop.
    char beat;
    for (int i = 0; i < 4; ++i) ASSERT_EQ(::read(ready[0], &beat, 1), 1);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);

    ASSERT_TRUE(store()->open(path()));
    EXPECT_FALSE(logs().contains("not a settings store"));
    for (int k = 0; k < 8; ++k) {
        const std::string key = "key" + std::to_string(k);
        const int round = store()->getIntegerForKey(key, -1);
        EXPECT_GE(round, 200) << key;
        // Each commit wrote the three keys together: they agree.
        EXPECT_EQ(store()->getStringForKey(key + ".text"), std::to_string(round) + ":" + std::string(4096, 'q'));
        EXPECT_DOUBLE_EQ(store()->getDoubleForKey(key + ".double"), round * 0.5);
    }
    store()->setIntegerForKey("after", 1);
    EXPECT_TRUE(store()->flush());
}

}  // namespace
}  // namespace engine
