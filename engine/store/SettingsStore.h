#pragma once

#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The persistent key-value settings of one installation: a SQLite file with
// one table (key, type, value), in WAL mode.
//
// Every value is stored with its type and read back only with that type: a
// read with another type gives the default and a log line. Writes collect in
// an open transaction and `flush()` commits them; a commit survives the
// process being killed at any moment (a reader then sees each key at its
// value before or after the commit, never a broken file). The file and its
// folder are private to the user (0600, 0700): the per-install secret lives
// here. A file that is not a settings store is moved aside (the name gains
// ".corrupt-<time>") with a log line, and a fresh store starts; a store that
// only cannot be opened now (locked by another process, a disk error) is
// left as it is.
//
// Main thread only. `getInstance()` opens the default file,
// <writable path>/settings.db, on first use unless `open` chose another.
class SettingsStore {
public:
    static SettingsStore* getInstance();
    static void destroyInstance();

    // Opens (creating if needed) the store at `path`, after committing and
    // closing the current one. Returns false when no store could be opened;
    // reads then give their defaults and writes are dropped with a log line.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& getPath() const { return path_; }

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void removeValueForKey(const std::string& key);

    // Commits the writes since the last flush. Returns false when the commit failed.
    bool flush();

    enum class Type { Bool = 0, Integer = 1, Float = 2, Double = 3, String = 4 };

private:
    SettingsStore() = default;
    ~SettingsStore();

    // False when no store could be opened; *notAStore tells whether the file
    // itself is to blame (not a database, or a broken one).
    bool openAt(const std::string& path, bool* notAStore);
    bool prepareSchema();
    void ensureOpen();
    bool beginIfNeeded();
    // Finds the stored row; false when absent or of another type (logged).
    bool lookUp(const std::string& key, Type type, sqlite3_stmt** row);
    void store(const std::string& key, Type type, const std::function<void(sqlite3_stmt*, int)>& bind);
    void finalizeStatements();
    void logFailure(const char* what) const;

    static SettingsStore* instance_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::string path_;
    bool inTransaction_ = false;
    bool triedDefault_ = false;
};

}  // namespace engine
