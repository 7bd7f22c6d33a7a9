#include "engine/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

SettingsStore* SettingsStore::instance_ = nullptr;

namespace {

const char* typeName(SettingsStore::Type type) {
    switch (type) {
        case SettingsStore::Type::Bool: return "a bool";
        case SettingsStore::Type::Integer: return "an integer";
        case SettingsStore::Type::Float: return "a float";
        case SettingsStore::Type::Double: return "a double";
        case SettingsStore::Type::String: return "a string";
    }
    return "an unknown type";
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The folder and the file are the user's alone: the store holds the
// per-install secret. SQLite gives its -wal and -shm files the mode of the
// main file, so creating that one with 0600 covers all three.
bool makePrivate(const std::string& path) {
    const std::string folder = folderOf(path);
    if (!makeDirectories(folder, 0700)) return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        if (::chmod(folder.c_str(), 0700) != 0) {
            logWarning("SettingsStore: cannot make %s private: %s", folder.c_str(), std::strerror(errno));
        }
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        logError("SettingsStore: cannot open %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok) logWarning("SettingsStore: cannot make %s private", path.c_str());
    return true;
}

// Resets a statement when the read is done, whatever path it takes.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        if (statement) {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    }
};

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    if (!instance_) instance_ = new SettingsStore();
    return instance_;
}

void SettingsStore::destroyInstance() {
    delete instance_;
    instance_ = nullptr;
}

SettingsStore::~SettingsStore() { close(); }

bool SettingsStore::open(const std::string& path) {
    close();
    triedDefault_ = true;
    bool notAStore = false;
    if (openAt(path, &notAStore)) return true;
    // A store that is locked, unreadable for now or on a full disk stays
    // where it is: only a file that is not a store (or a broken one) is
    // kept aside for inspection while a fresh store begins.
    if (!notAStore) return false;
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".corrupt-%lld", static_cast<long long>(std::time(nullptr)));
    const std::string aside = path + suffix;
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        logError("SettingsStore: %s is unusable and cannot be moved aside: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    std::remove((path + "-shm").c_str());
    logError("SettingsStore: %s is not a settings store; moved it to %s and started a new one", path.c_str(),
             aside.c_str());
    return openAt(path, &notAStore);
}

bool SettingsStore::openAt(const std::string& path, bool* notAStore) {
    if (!makePrivate(path)) return false;
    path_ = path;
    const bool opened =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    if (opened) sqlite3_busy_timeout(db_, 2000);
    if (opened && prepareSchema()) return true;
    if (!opened) logFailure("open");
    const int code = db_ ? sqlite3_errcode(db_) : SQLITE_NOMEM;
    *notAStore = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    close();
    return false;
}

bool SettingsStore::prepareSchema() {
    // WAL: a commit is one append, and a killed writer never leaves a torn
    // file. NORMAL synchronisation keeps commits across a killed process;
    // only a power cut can lose the latest ones.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=NORMAL;"
        "CREATE TABLE IF NOT EXISTS settings ("
        "  key TEXT PRIMARY KEY NOT NULL,"
        "  type INTEGER NOT NULL,"
        "  value"
        ") WITHOUT ROWID;";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("set up");
        return false;
    }
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM settings WHERE key = ?1", -1, &select_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1,
                           &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK) {
        logFailure("prepare");
        return false;
    }
    // A file that opens but cannot be read (a broken page) is not usable either.
    sqlite3_stmt* probe = nullptr;
    bool readable = sqlite3_prepare_v2(db_, "SELECT count(*) FROM settings", -1, &probe, nullptr) == SQLITE_OK &&
                    sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    if (!readable) logFailure("read");
    return readable;
}

void SettingsStore::finalizeStatements() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    select_ = upsert_ = remove_ = nullptr;
}

void SettingsStore::close() {
    if (!db_) return;
    if (inTransaction_) flush();
    finalizeStatements();
    sqlite3_close(db_);
    db_ = nullptr;
    inTransaction_ = false;
}

void SettingsStore::logFailure(const char* what) const {
    logError("SettingsStore: cannot %s %s: %s", what, path_.c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
}

void SettingsStore::ensureOpen() {
    if (db_ || triedDefault_) return;
    triedDefault_ = true;
    open(FileUtils::getInstance()->getWritablePath() + "/settings.db");
}

bool SettingsStore::beginIfNeeded() {
    if (inTransaction_) return true;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("begin a write to");
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool SettingsStore::lookUp(const std::string& key, Type type, sqlite3_stmt** row) {
    if (!db_) return false;
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE) logFailure("read");
        return false;
    }
    const auto stored = static_cast<Type>(sqlite3_column_int(select_, 0));
    if (stored != type) {
        logWarning("SettingsStore: \"%s\" holds %s, not %s; using the default", key.c_str(), typeName(stored),
                   typeName(type));
        return false;
    }
    *row = select_;
    return true;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureOpen();
    sqlite3_stmt* row = nullptr;
    ResetOnExit reset{select_};
    return lookUp(key, Type::Bool, &row) ? sqlite3_column_int(row, 1) != 0 : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureOpen();
    sqlite3_stmt* row = nullptr;
    ResetOnExit reset{select_};
    return lookUp(key, Type::Integer, &row) ? sqlite3_column_int(row, 1) : defaultValue;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    ensureOpen();
    sqlite3_stmt* row = nullptr;
    ResetOnExit reset{select_};
    return lookUp(key, Type::Float, &row) ? static_cast<float>(sqlite3_column_double(row, 1)) : defaultValue;
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    ensureOpen();
    sqlite3_stmt* row = nullptr;
    ResetOnExit reset{select_};
    return lookUp(key, Type::Double, &row) ? sqlite3_column_double(row, 1) : defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    ensureOpen();
    sqlite3_stmt* row = nullptr;
    ResetOnExit reset{select_};
    if (!lookUp(key, Type::String, &row)) return defaultValue;
    const auto* text = static_cast<const char*>(sqlite3_column_blob(row, 1));
    const int size = sqlite3_column_bytes(row, 1);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

void SettingsStore::store(const std::string& key, Type type, const std::function<void(sqlite3_stmt*, int)>& bind) {
    ensureOpen();
    if (!db_) {
        logError("SettingsStore: no store is open; the value of \"%s\" is lost", key.c_str());
        return;
    }
    if (!beginIfNeeded()) return;
    ResetOnExit reset{upsert_};
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(type));
    bind(upsert_, 3);
    if (sqlite3_step(upsert_) != SQLITE_DONE) logFailure("write");
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    store(key, Type::Bool, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value ? 1 : 0); });
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    store(key, Type::Integer, [value](sqlite3_stmt* s, int i) { sqlite3_bind_int(s, i, value); });
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    store(key, Type::Float, [value](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, static_cast<double>(value)); });
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    store(key, Type::Double, [value](sqlite3_stmt* s, int i) { sqlite3_bind_double(s, i, value); });
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    // A blob keeps every byte, embedded zeros included.
    store(key, Type::String, [&value](sqlite3_stmt* s, int i) {
        sqlite3_bind_blob(s, i, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

bool SettingsStore::hasKey(const std::string& key) {
    ensureOpen();
    if (!db_) return false;
    ResetOnExit reset{select_};
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(select_) == SQLITE_ROW;
}

void SettingsStore::removeValueForKey(const std::string& key) {
    ensureOpen();
    if (!db_ || !beginIfNeeded()) return;
    ResetOnExit reset{remove_};
    sqlite3_bind_text(remove_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(remove_) != SQLITE_DONE) logFailure("delete from");
}

bool SettingsStore::flush() {
    if (!db_ || !inTransaction_) return db_ != nullptr;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("commit to");
        // A busy commit keeps the transaction for the next flush; any other
        // failure has rolled it back.
        inTransaction_ = sqlite3_get_autocommit(db_) == 0;
        return false;
    }
    inTransaction_ = false;
    return true;
}

}  // namespace engine
