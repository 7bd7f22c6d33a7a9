#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/SettingsTable.h"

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
// value before or after the commit, never a broken file). A commit that
// fails is logged as an error and its writes are kept, readable as written,
// and tried again at the next flush. The file and its folder are private to
// the user (0600, 0700): the per-install secret lives here.
//
// At open the file must read and write: SQLite's quick check and a test
// write. A file that fails them (not a store, a broken page or schema, a
// format SQLite refuses) is moved aside (the name gains ".corrupt-<time>")
// with a log line, a fresh store starts, and every key still readable in the
// old file is copied into it. A store that only cannot be opened now (locked
// by another process) is left as it is; on a full disk it opens, and its
// writes wait for space.
//
// Main thread only. `getInstance()` opens the default file,
// <writable path>/settings.db, on first use unless `open` chose another.
class SettingsStore {
public:
    using Type = StoredValue::Type;

    static SettingsStore* getInstance();
    static void destroyInstance();

    // Opens (creating if needed) the store at `path`, after committing and
    // closing the current one. When the file is moved aside, the keys of
    // `firstKeys` are copied first, each in a commit of its own, then the
    // rest together. Returns false when no store could be opened; reads then
    // give their defaults and writes are dropped with a log line.
    bool open(const std::string& path, const std::vector<std::string>& firstKeys = {});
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

    // Commits the writes since the last successful flush. Returns false when
    // the commit failed; the writes are then tried again at the next flush.
    bool flush();

    // Writes made and not committed yet.
    std::size_t getPendingCount() const { return pending_.size(); }

private:
    SettingsStore() = default;
    ~SettingsStore();

    enum class Opened { Usable, Unavailable, Broken };
    bool openOrStartAfresh(const std::string& path);
    Opened openAt(const std::string& path);
    bool prepareSchema();
    // Quick check and a test write; what they found.
    Opened check();
    // Moves the file at `path` aside, starts a fresh store and copies in what
    // the old file still gives.
    bool startAfresh(const std::string& path);
    void ensureOpen();
    bool beginIfNeeded();
    // The value of `key`: the uncommitted write, else the stored row.
    std::optional<StoredValue> find(const std::string& key);
    // Its value when it holds `type`; none (logged) when it holds another.
    std::optional<StoredValue> lookUp(const std::string& key, Type type);
    void store(const std::string& key, std::optional<StoredValue> value);
    // Writes one change into the open transaction.
    bool apply(const std::string& key, const std::optional<StoredValue>& value);
    bool commit();
    void closeConnection();
    void finalizeStatements();
    void logFailure(const char* what) const;

    static SettingsStore* instance_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::string path_;
    std::vector<std::string> firstKeys_;
    bool inTransaction_ = false;
    bool triedDefault_ = false;
    // A commit failed because of the file itself: the next flush opens it
    // again, which moves it aside, before it tries again.
    bool reopenBeforeRetry_ = false;
    // Writes since the last successful commit: a value, or none for a
    // removal, and whether it is in the open transaction.
    struct Pending {
        std::optional<StoredValue> value;
        bool applied = false;
    };
    std::map<std::string, Pending> pending_;
};

}  // namespace engine
