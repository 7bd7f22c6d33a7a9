/*
 * Checks how files are found, read and stamped, where the writable folder lies and what the log
 * keeps, all against real files in temporary folders. Lookups go through the one shared FileUtils
 * instance, so a test that asks for a relative name first sets the search paths it relies on.
 * Environment variables and the log level also outlast a test, so they are saved and put back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

// The stream is a temporary: it is flushed and closed when the statement ends, so the file can be
// read at once. An old file of that name is cut to nothing first. A failed open goes unreported,
// so the folder must already exist.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

using FileUtilsTest = testing::EngineTest;

TEST_F(FileUtilsTest, SearchPathsAreTriedInOrder) {
    testing::TemporaryFolder first, second;
    ::mkdir(second.file("xml").c_str(), 0700);
    writeFile(second.file("xml/scenario.xml"), "second");
    writeFile(second.file("both.txt"), "second");
    // The length must be given because the literal holds a null byte: 5 letters, the null and 4
    // more make 10. Without it the string would end after "first".
    writeFile(first.file("both.txt"), std::string("first\0byte", 10));

    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({first.path(), second.path() + "/"});
    EXPECT_EQ(files->fullPathForFilename("xml/scenario.xml"), second.file("xml/scenario.xml"));
    const Data both = files->getDataFromFile("both.txt");
    ASSERT_FALSE(both.isNull());
    EXPECT_EQ(both.getSize(), 10u);
    EXPECT_EQ(both.toString(), std::string("first\0byte", 10));
    // With true the folder goes to the front, so its "both.txt" now wins over the one in the first
    // folder. It was already listed with a slash at the end, and the new entry still counts: 2 + 1
    // = 3.
    files->addSearchPath(second.path(), true);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "second");
    EXPECT_EQ(files->getSearchPaths().size(), 3u);

    EXPECT_TRUE(files->isFileExist(second.file("both.txt")));  // absolute
    EXPECT_FALSE(files->isFileExist("missing.webp"));
    EXPECT_FALSE(files->isFileExist("xml"));  // a folder is not a file
    EXPECT_TRUE(files->getDataFromFile("missing.webp").isNull());
    writeFile(first.file("empty"), "");
    const Data empty = files->getDataFromFile("empty");
    // Null means the file could not be read; an existing file of 0 bytes gives data that is not
    // null.
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.getSize(), 0u);
}

TEST_F(FileUtilsTest, AStampTellsOneVersionOfAFileFromAnother) {
    testing::TemporaryFolder folder;
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({folder.path()});
    EXPECT_FALSE(files->getFileStamp("scenario.xml").has_value());
    writeFile(folder.file("scenario.xml"), "first");
    const auto first = files->getFileStamp("scenario.xml");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->fullPath, folder.file("scenario.xml"));
    EXPECT_EQ(first->size, 5u);
    EXPECT_EQ(files->getFileStamp("scenario.xml"), first);
    writeFile(folder.file("scenario.xml"), "second");
    // The texts have 5 and 6 bytes, so the size alone tells the stamps apart, even if both writes
    // get the same file time.
    EXPECT_FALSE(files->getFileStamp("scenario.xml") == first);
}

// Restores an environment variable when the test ends.
class SavedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive this object, as a literal
    // does. The value is copied, since a later setenv may overwrite what getenv returned.
    explicit SavedVariable(const char* name) : name_(name) {
        const char* value = std::getenv(name);
        if (value) saved_ = value;
        // Tells a variable that was set but empty from one that was not set; the destructor must
        // unset only the latter.
        had_ = value != nullptr;
    }
    ~SavedVariable() {
        if (had_) {
            ::setenv(name_, saved_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

TEST_F(FileUtilsTest, WritablePathDefaultsToTheUsersDataFolder) {
    // Both are saved before the first setenv. Their destructors also run when a failed ASSERT
    // leaves the test early.
    SavedVariable xdg("XDG_DATA_HOME"), home("HOME");
    FileUtils* files = FileUtils::getInstance();
    EXPECT_EQ(files->getWritablePath(), dataDir());  // the fixture sets it
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(FileUtils::defaultWritablePath(), "/somewhere/data/ebrin");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/reader", 1);
    // With XDG_DATA_HOME gone, the path is built from HOME. The environment is read again at each
    // call.
    EXPECT_EQ(FileUtils::defaultWritablePath(), "/home/reader/.local/share/ebrin");

    files->setWritablePath(dataDir() + "/deeper/still");
    EXPECT_TRUE(files->ensureWritablePath());
    struct stat st {};
    ASSERT_EQ(::stat((dataDir() + "/deeper/still").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode; 0700 leaves access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(files->writeDataToFile("saved", dataDir() + "/deeper/still/f.txt"));
    EXPECT_EQ(files->getStringFromFile(dataDir() + "/deeper/still/f.txt"), "saved");
}

TEST(Log, CaptureSeesEveryLineWhateverTheLevelAndWritesTheFileAboveIt) {
    testing::TemporaryFolder folder;
    const LogLevel before = getLogLevel();
    ASSERT_TRUE(setLogFile(folder.file("log.txt")));
    setLogLevel(LogLevel::Warning);
    {
        LogCapture capture;
        logDebug("quiet %d", 1);
        log("info %s", "line");
        logWarning("Warning: Unknown action: %s", "spin");
        logAt(LogLevel::Error, "%s", std::string(1000, 'x').c_str());  // longer than the stack buffer
        EXPECT_EQ(capture.texts().size(), 4u);
        EXPECT_EQ(capture.count("quiet 1"), 1u);
        EXPECT_TRUE(capture.contains("Unknown action: spin"));
        // Entry 3 is the fourth call. A size of exactly 1000 shows that the long text is neither
        // cut nor given a tag in the capture.
        EXPECT_EQ(capture.lines()[3].text.size(), 1000u);
        EXPECT_EQ(capture.lines()[2].level, LogLevel::Warning);
        capture.clear();
        EXPECT_TRUE(capture.texts().empty());
    }
    setLogFile("");
    setLogLevel(before);
    std::ifstream in(folder.file("log.txt"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The debug line was captured but lies below Warning, so it must not reach the file, while the
    // warning does.
    EXPECT_EQ(text.find("quiet"), std::string::npos);
    EXPECT_NE(text.find("Unknown action: spin"), std::string::npos);

    // Every written line carries its tag; empty messages and line breaks at the end write no blank line.
    ASSERT_TRUE(setLogFile(folder.file("lines.txt")));
    setLogLevel(LogLevel::Info);
    log("%s", "");
    log("an answer\n");
    // This gives two tagged lines: the "\r", the blank line between them and the spaces after
    // "lines" are all dropped.
    log("two\r\n\nlines  \n");
    setLogFile("");
    setLogLevel(before);
    std::ifstream lines(folder.file("lines.txt"));
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>()),
              "[I] an answer\n[I] two\n[I] lines\n");

    LogLevel parsed;
    EXPECT_TRUE(parseLogLevel("debug", &parsed));
    EXPECT_EQ(parsed, LogLevel::Debug);
    EXPECT_FALSE(parseLogLevel("loud", &parsed));
    EXPECT_FALSE(setLogFile("/nonexistent-folder/log.txt"));
}

}  // namespace
}  // namespace engine
