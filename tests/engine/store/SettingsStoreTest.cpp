/*
 * Exercises a settings store that keeps typed values by key in one SQLite file. The tests write
 * through the singleton, close it with destroyInstance and open the same file again, so what they
 * read back came from disk. Other tests go behind the store's back with a second SQLite
 * connection, raw byte patches or a forked child, then look at the values, the log texts and the
 * files left behind. The order matters in those: the store is closed before its file is renamed or
 * the process forks, and the singleton is fetched afresh after each destroyInstance.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs SQL on the file with a connection of its own; the first column of the first row.
std::string query(const std::string& path, const char* sql) {
    // No row, a NULL and an SQL error all come back as "", so a caller that needs to know the
    // statement worked has to compare the result. One step is made, and of several statements in
    // the text just the first would run.
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW &&
            sqlite3_column_text(statement, 0) != nullptr) {
            // The text belongs to the statement, so it is copied before the finalize below.
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        }
        sqlite3_finalize(statement);
    }
    // SQLite hands out a connection even when opening fails, so the close stands outside the
    // success branch.
    sqlite3_close(db);
    return out;
}

// Opening for both reading and writing keeps the rest of the file: the bytes at the offset are
// overwritten in place, and the size stays unless the patch runs past the end.
void patch(const std::string& path, std::size_t offset, const std::string& bytes) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file moved aside, as the log names it.
std::string movedAside(LogCapture& logs) {
    // The first matching line wins, so a test that causes several moves must clear the log between
    // them. The 12 below is the length of "moved it to "; the path runs from there up to " and
    // started".
    for (const std::string& line : logs.texts()) {
        const std::size_t at = line.find("moved it to ");
        if (at == std::string::npos) continue;
        const std::string aside = line.substr(at + 12);
        return aside.substr(0, aside.find(" and started"));
    }
    return "";
}

class SettingsStoreTest : public testing::EngineTest {
protected:
    // Fetched on each call and not held in a member, because destroyInstance in the middle of a
    // test would leave a kept pointer dangling.
    SettingsStore* store() { return SettingsStore::getInstance(); }
    std::string path() { return dataDir() + "/settings.db"; }
    // Closes without flushing first, which lets a test see what closing alone commits. A failed
    // ASSERT in here ends this helper, not the test that called it.
    void reopen() {
        SettingsStore::destroyInstance();
        ASSERT_TRUE(store()->open(path()));
    }

    // A store as a reader leaves it, closed (its log folded into the file).
    void writeReadersStore() {
        // Three keys and 40 notes make the 43 keys that the salvage test expects in the log;
        // change one count and the other must follow. The notes are 12,000 bytes together, more
        // than one page of 4096 bytes can hold.
        store()->setStringForKey("kSecretKey", kSecret);
        store()->setStringForKey("auto_save", kPlace);
        store()->setIntegerForKey("kPointKey", 1234);
        for (int i = 0; i < 40; ++i) store()->setStringForKey("note" + std::to_string(i), std::string(300, 'n'));
        ASSERT_TRUE(store()->flush());
        SettingsStore::destroyInstance();
    }
    // Must be asked while the file is still intact: a failed query gives "", on which stoul
    // throws.
    std::size_t pageSize() { return std::stoul(query(path(), "PRAGMA page_size")); }
    // SQLite counts pages from 1, so page n starts at byte (n - 1) * pageSize().
    std::size_t tablePage() { return std::stoul(query(path(), "SELECT rootpage FROM sqlite_master WHERE name = 'settings'")); }

    // Also searched for in the log, which must not show it while a damaged store is being copied.
    static constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
    static constexpr const char* kPlace = "<NovelScene scenarioID=\"2\" wordID=\"12\"/>";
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
    // The length is given because the text has a zero byte inside: 27 characters of markup, the
    // zero and "tail" make 32. Without it the string would end at the zero and the test would miss
    // a store that cuts there.
    const std::string text = std::string("<timeline state=\"a&amp;b\"/>\0tail", 32) + "名前";
    store()->setBoolForKey("b", true);
    // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an int.
    store()->setIntegerForKey("i", -2147483647 - 1);
    // At this size floats lie 128 apart, so the value held is 1717171712. It must come back as
    // exactly that, which a form with six significant digits would not manage.
    store()->setFloatForKey("f", 1717171717.0f);  // a server time kept as a 32-bit float
    // The sum differs from 0.3 in its last bits, so a store that rounds its decimals fails the
    // exact comparison below.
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
    // An empty string is a stored value: the default must not take its place.
    EXPECT_EQ(store()->getStringForKey("empty", "default"), "");
}

TEST_F(SettingsStoreTest, AValueIsReadOnlyWithTheTypeItWasWrittenWith) {
    store()->setIntegerForKey("kPointKey", 5);
    store()->setBoolForKey("kParallaxKey", false);
    // A read with the wrong type gives the caller's default, with no conversion: the integer 5
    // does not become "5" or 5.0. The mismatch is logged and the stored value stays untouched.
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
    // There is no flush before this, so the value can reach the file only through the closing of
    // the store.
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("late"), 3);
}

TEST_F(SettingsStoreTest, TheFileAndItsFolderArePrivate) {
    store()->setStringForKey("kSecretKey", "0123456789abcdef");
    store()->flush();
    SettingsStore::destroyInstance();
    const std::string folder = dataDir() + "/fresh";
    // Made readable to others on purpose: opening the store has to tighten a folder that already
    // exists to 0700.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(store()->open(folder + "/settings.db"));
    store()->setIntegerForKey("x", 1);
    store()->flush();
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Checked while the store is still open, since SQLite normally removes the -wal file when the
    // last connection closes.
    for (const char* suffix : {"", "-wal"}) {
        ASSERT_EQ(::stat((folder + "/settings.db" + suffix).c_str(), &st), 0) << suffix;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
    }
}

TEST_F(SettingsStoreTest, TheDefaultFileLivesInTheWritableFolder) {
    SettingsStore::destroyInstance();
    FileUtils::getInstance()->setWritablePath(dataDir() + "/home");
    // No path has been given to this new instance, so it has to find its own under the writable
    // folder set above.
    store()->setIntegerForKey("k", 1);
    EXPECT_EQ(store()->getPath(), dataDir() + "/home/settings.db");
}

TEST_F(SettingsStoreTest, AFileThatIsNotAStoreIsMovedAsideAndAFreshStoreStarts) {
    SettingsStore::destroyInstance();
    const std::string garbage = std::string("this is not a database, just text\n") + std::string(5000, 'z');
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are on file
        // before the store opens it.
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
    // Guards the loop above, which would pass without comparing anything if no line named the
    // moved file.
    EXPECT_TRUE(found);
}

// What the reader left in a store that SQLite still opens but refuses to
// read, to read as it is, or to write.
TEST_F(SettingsStoreTest, AFileThatFailsItsChecksIsMovedAsideAndWhatItStillHoldsIsCopied) {
    struct Case {
        const char* name;
        // Given the file and where the table's first page starts.
        std::function<void(const std::string&, std::size_t)> damage;
        const char* reason;  // logged before the move
    };
    // The first two cases patch SQLite's file header: schema format 5 where the known ones end at
    // 4, and versions 3 where they end at 2. The strings with zero bytes carry an explicit length,
    // or they would come out empty or short.
    const Case cases[] = {
        {"a schema format no SQLite writes",
         [](const std::string& file, std::size_t) { patch(file, 44, std::string("\0\0\0\x05", 4)); },
         "unsupported file format"},
        {"file format versions no SQLite writes",
         [](const std::string& file, std::size_t) { patch(file, 18, "\x03\x03"); }, "file is not a database"},
        {"a schema whose text of the table no longer parses",
         [](const std::string& file, std::size_t) {
             // Both texts are 12 bytes long, so one letter changes and the record around it keeps
             // its layout. The damage is to the SQL text, not to the page.
             patch(file, fileBytes(file).find("CREATE TABLE settings"), "CREATE TABLX");
         },
         "malformed database schema"},
        {"a page that reads but fails every write",
         [](const std::string& file, std::size_t table) {
             // The table's first page gets a free-block chain that points past its end.
             patch(file, table + 1, std::string("\x0f\xf0", 2));
         },
         "fails SQLite's quick check"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dataDir() + "/case");
        std::filesystem::create_directories(dataDir() + "/case");
        FileUtils::getInstance()->setWritablePath(dataDir() + "/case");
        const std::string file = dataDir() + "/case/settings.db";
        ASSERT_TRUE(store()->open(file));
        writeReadersStore();
        // Possible because writeReadersStore closed the store: its log is folded in, so this one
        // file holds everything.
        std::filesystem::rename(file, path());
        // The offset is worked out before the damage is done, while SQLite can still read the
        // schema. With the table at page 2 and pages of 4096 bytes it is 4096.
        c.damage(path(), (tablePage() - 1) * pageSize());
        const std::string damaged = fileBytes(path());
        // Leaves just this case's messages, so the checks below and movedAside cannot match an
        // earlier case.
        logs().clear();

        ASSERT_TRUE(store()->open(path(), {"kSecretKey", "auto_save"}));
        EXPECT_TRUE(logs().contains(c.reason));
        EXPECT_TRUE(logs().contains("is not a settings store; moved it to"));
        // The copy takes in every key written, not just the two named in the call to open.
        EXPECT_TRUE(logs().contains("SettingsStore: copied 43 keys still readable in"));
        EXPECT_FALSE(logs().contains(kSecret));
        EXPECT_EQ(store()->getStringForKey("kSecretKey"), kSecret);
        EXPECT_EQ(store()->getStringForKey("auto_save"), kPlace);
        EXPECT_EQ(store()->getIntegerForKey("kPointKey"), 1234);
        EXPECT_EQ(store()->getStringForKey("note39"), std::string(300, 'n'));

        // The new store keeps what it is given, and the old bytes stay as they were.
        store()->setIntegerForKey("kPointKey", 1300);
        EXPECT_TRUE(store()->flush());
        reopen();
        EXPECT_EQ(store()->getIntegerForKey("kPointKey"), 1300);
        EXPECT_EQ(store()->getStringForKey("kSecretKey"), kSecret);
        // Equal to the bytes taken right after the damage: neither the failed checks nor the
        // copying may change the old file.
        EXPECT_EQ(fileBytes(movedAside(logs())), damaged);
        SettingsStore::destroyInstance();
        std::filesystem::remove(path());
    }
}

TEST_F(SettingsStoreTest, AnEmptyFileIsLoggedAndAFreshStoreStartsInIt) {
    SettingsStore::destroyInstance();
    std::ofstream(path(), std::ios::binary | std::ios::trunc).flush();
    // An empty file holds nothing to keep, so unlike a damaged one it is used where it lies and
    // not moved aside.
    ASSERT_TRUE(store()->open(path()));
    EXPECT_TRUE(logs().contains("is empty (cut short?); a new store starts in it"));
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 900);
    store()->setIntegerForKey("kPointKey", 1);
    EXPECT_TRUE(store()->flush());
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 1);
    EXPECT_FALSE(logs().contains("is not a settings store"));
}

// The disk fills up under a running reader (a child process with a file
// size limit): the commit fails, the values stay readable, and once there
// is room the next flush writes them.
TEST_F(SettingsStoreTest, ACommitThatFailsIsLoggedAndTriedAgainAtTheNextFlush) {
    store()->setStringForKey("small", "x");
    ASSERT_TRUE(store()->flush());
    // An SQLite connection must not be carried across a fork, so the parent closes its store and
    // the child opens its own.
    SettingsStore::destroyInstance();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so it runs none of the parent's test cleanup, and each exit
    // code tells which step failed. SIGXFSZ is ignored so that a write past the limit returns an
    // error and does not kill the process.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        SettingsStore* s = SettingsStore::getInstance();
        if (!s->open(path())) ::_exit(2);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // The 400 KiB value cannot fit under 200 KiB. Just the soft limit is lowered; keeping the
        // hard one lets the child raise it again below.
        const rlimit tight{static_cast<rlim_t>(200 * 1024), limit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &tight);
        const std::string big(400 * 1024, 'b');
        s->setStringForKey("auto_save", big);
        if (s->flush()) ::_exit(3);
        // The failed commit must leave the value readable and still counted as pending; "small"
        // was committed earlier, so the count is 1.
        if (s->getStringForKey("auto_save") != big || s->getPendingCount() != 1) ::_exit(4);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (!s->flush() || s->getPendingCount() != 0) ::_exit(5);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child ended without closing its store, so this also shows that the second flush alone
    // made the value last.
    ASSERT_TRUE(store()->open(path()));
    EXPECT_EQ(store()->getStringForKey("auto_save"), std::string(400 * 1024, 'b'));
}

// A page that breaks while the reader runs: the write fails, and the flush
// checks the file again, moves it aside and writes to a new one.
TEST_F(SettingsStoreTest, AFileThatBreaksWhileOpenIsMovedAsideAtTheNextFlush) {
    // Few keys: the table is one page, which every write changes.
    store()->setStringForKey("kSecretKey", kSecret);
    ASSERT_TRUE(store()->flush());
    SettingsStore::destroyInstance();
    ASSERT_TRUE(store()->open(path(), {"kSecretKey"}));
    // Another writer makes the store read its pages afresh, which then are broken.
    ASSERT_EQ(query(path(), "INSERT OR REPLACE INTO settings VALUES ('other', 1, 2) RETURNING key"), "other");
    // Moves the logged pages into the main file and empties the log. Otherwise the store could
    // read a sound copy of the page from the log and never meet the patch below.
    query(path(), "PRAGMA wal_checkpoint(TRUNCATE)");
    patch(path(), (tablePage() - 1) * pageSize() + 1, std::string("\x0f\xf0", 2));

    store()->setIntegerForKey("kPointKey", 5);
    // The failure is already logged by the set, before any flush, and the value has to stay
    // readable until the flush finds it a new file.
    EXPECT_TRUE(logs().contains("cannot write to"));
    EXPECT_EQ(store()->getIntegerForKey("kPointKey"), 5);
    EXPECT_TRUE(store()->flush());
    EXPECT_TRUE(logs().contains("failed a write; checking it again"));
    EXPECT_TRUE(logs().contains("is not a settings store; moved it to"));
    reopen();
    EXPECT_EQ(store()->getIntegerForKey("kPointKey"), 5);
    EXPECT_EQ(store()->getStringForKey("kSecretKey"), kSecret);
    // Written by the other connection, never through this store, yet it is carried into the new
    // file with the rest.
    EXPECT_EQ(store()->getIntegerForKey("other"), 2);
}

TEST_F(SettingsStoreTest, AStoreLockedByAnotherProcessIsLeftInPlace) {
    store()->setIntegerForKey("kPointKey", 1000);
    ASSERT_TRUE(store()->flush());
    SettingsStore::destroyInstance();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    // The open transaction holds the lock with a row not yet committed. The store must take this
    // for a busy file, not a broken one: open fails, but nothing is moved.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "INSERT OR REPLACE INTO settings VALUES ('held', 1, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_FALSE(store()->open(path()));
    EXPECT_FALSE(logs().contains("not a settings store"));
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 900);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    // In exclusive locking mode the lock outlives the rollback, so the connection has to close
    // before the store can open the file.
    sqlite3_close(other);

    reopen();
    EXPECT_EQ(store()->getIntegerForKey("kPointKey", 900), 1000);
}

TEST_F(SettingsStoreTest, AnUnusablePathIsReportedAndNothingCrashes) {
    SettingsStore::destroyInstance();
    // No folder can be created under /proc, so the store has nowhere to put its file.
    EXPECT_FALSE(store()->open("/proc/definitely/not/here/settings.db"));
    EXPECT_FALSE(store()->isOpen());
    EXPECT_EQ(store()->getIntegerForKey("k", 4), 4);
    // With no file open the value is dropped and logged, not held for later, and the flush below
    // reports failure.
    store()->setIntegerForKey("k", 5);
    EXPECT_TRUE(logs().contains("the value of \"k\" is lost"));
    EXPECT_FALSE(store()->flush());
}

// A child process writes and commits in a tight loop and is killed without
// warning; every key must read back at a value of some commit.
TEST_F(SettingsStoreTest, SurvivesTheWriterBeingKilledMidWrite) {
    SettingsStore::destroyInstance();
    // Carries the child's progress to the parent, so the kill waits for a known number of commits
    // and not for a length of time.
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
            // The beat comes after the flush, so each one received stands for 50 more finished
            // rounds.
            if (round % 50 == 0) {
                const char beat = 'x';
                if (::write(ready[1], &beat, 1) != 1) ::_exit(3);
            }
        }
    }
    ::close(ready[1]);
    // Let it commit a few hundred rounds, then kill it mid-loop.
    char beat;
    // Four beats mean 200 rounds flushed, which is where the lower bound further down comes from.
    // The parent has closed its own writing end, so if the child dies early the read returns 0 and
    // the test fails instead of hanging.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(::read(ready[0], &beat, 1), 1);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Ending by a signal shows the child was still looping; an exit code would mean it had given
    // up by itself.
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);

    ASSERT_TRUE(store()->open(path()));
    EXPECT_FALSE(logs().contains("not a settings store"));
    for (int k = 0; k < 8; ++k) {
        const std::string key = "key" + std::to_string(k);
        // A missing key reads as -1 and so fails the check for 200 rounds.
        const int round = store()->getIntegerForKey(key, -1);
        EXPECT_GE(round, 200) << key;
        // Each commit wrote the three keys together: they agree.
        EXPECT_EQ(store()->getStringForKey(key + ".text"), std::to_string(round) + ":" + std::string(4096, 'q'));
        EXPECT_DOUBLE_EQ(store()->getDoubleForKey(key + ".double"), round * 0.5);
    }
    // The store has to accept new writes after the kill, not just give back the old ones.
    store()->setIntegerForKey("after", 1);
    EXPECT_TRUE(store()->flush());
}

}  // namespace
}  // namespace engine
