/*
 * Keeps typed settings in a SQLite table and gathers changes in one open transaction until flush
 * commits them. A set or remove is recorded in pending_ and applied to the transaction at once;
 * reads ask pending_ first, then the table, so they see changes not yet committed. Opening tests
 * the file with a check and a trial write; a broken one is moved aside and its readable rows are
 * copied into a new store. A later write failure blamed on the file sets a flag, and the next
 * flush goes through the same opening again.
 */
#include "engine/store/SettingsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/store/SettingsRescue.h"

namespace engine {

SettingsStore* SettingsStore::instance_ = nullptr;

namespace {

// "a/b.db" gives "a", "/b.db" gives "/" and a bare "b.db" gives ".", so the result is never empty.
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
    // 077 covers the bits of group and others: a folder with mode 0755 leaves 055 here and is
    // narrowed to 0700. Failing to narrow it is only warned about.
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
    // The mode given to open counts only for a file it creates; one that was already there is
    // narrowed here. The store is opened even if this fails.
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
            // A reset keeps the bound values, so they are dropped separately and no key or value
            // stays behind in the statement.
            sqlite3_clear_bindings(statement);
        }
    }
};

// The key of the test write at open; no one else writes a key with a leading space.
constexpr const char* kCheckKey = " write check";

// Whether a failure is the file's own (a broken or foreign file) rather than
// the moment's (another process holds the lock, the disk is full). SQLite
// also runs out of memory on a broken file that claims a huge record: a
// store of settings is small, so that is taken for the file's doing.
bool isTheFiles(int code) {
    // The callers act on the answer: false leaves the file in place, true lets it be moved aside,
    // as for SQLITE_CORRUPT or SQLITE_NOTADB. Extended result codes are not switched on, so the
    // variants of an I/O error arrive as plain SQLITE_IOERR.
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_INTERRUPT:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
        case SQLITE_IOERR:  // a write the disk refused, e.g. for want of room
            return false;
        default:
            return true;
    }
}

// A name beside `path` that no file has yet.
std::string asideName(const std::string& path) {
    const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string name = base;
    std::error_code ignored;
    // A rename would silently replace a file of the same name. If the clock reads 1000 and
    // "s.db.corrupt-1000" exists, the next name tried is "s.db.corrupt-1000-2".
    for (int n = 2; std::filesystem::exists(name, ignored); ++n) name = base + "-" + std::to_string(n);
    return name;
}

}  // namespace

SettingsStore* SettingsStore::getInstance() {
    if (!instance_) instance_ = new SettingsStore();
    return instance_;
}

void SettingsStore::destroyInstance() {
    // The destructor closes the store, and that flushes what is pending.
    delete instance_;
    instance_ = nullptr;
}

SettingsStore::~SettingsStore() { close(); }

bool SettingsStore::open(const std::string& path, const std::vector<std::string>& firstKeys) {
    // Changes still pending belong to the earlier file, so they are flushed there before the path
    // changes.
    close();
    // Set whether or not the open succeeds: a failed open is not followed by a quiet switch to the
    // default file.
    triedDefault_ = true;
    firstKeys_ = firstKeys;
    return openOrStartAfresh(path);
}

bool SettingsStore::openOrStartAfresh(const std::string& path) {
    switch (openAt(path)) {
        case Opened::Usable:
            return true;
        case Opened::Unavailable:
            // Locked by another process, or not there to open: left as it is.
            closeConnection();
            return false;
        case Opened::Broken:
            // The connection has to let go of the file before startAfresh renames it.
            closeConnection();
            return startAfresh(path);
    }
    return false;
}

SettingsStore::Opened SettingsStore::openAt(const std::string& path) {
    struct stat st {};
    // Looked at before makePrivate, which creates a missing file with no bytes in it; afterwards a
    // new store could not be told from one cut short.
    const bool wasEmpty = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
    if (!makePrivate(path)) return Opened::Unavailable;
    // Set before the first SQLite call, because logFailure names the file from it.
    path_ = path;
    if (wasEmpty) logWarning("SettingsStore: %s is empty (cut short?); a new store starts in it", path.c_str());
    // SQLite hands back a handle even when opening fails, and it carries the error text. It stays
    // in db_ for logFailure, and closeConnection releases it.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        logFailure("open");
        return Opened::Unavailable;
    }
    // A lock held by another connection is waited for up to two seconds before a call gives up
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
    // SQLite reads the file only when a statement needs it, so a file that is no database usually
    // passes the open above and fails here.
    if (!prepareSchema()) {
        // A full disk leaves nothing to move aside for: the file is fine.
        const int code = sqlite3_errcode(db_);
        return isTheFiles(code) ? Opened::Broken : Opened::Unavailable;
    }
    return check();
}

bool SettingsStore::prepareSchema() {
    // WAL: a commit is one append, and a killed writer never leaves a torn
    // file. NORMAL synchronisation keeps commits across a killed process;
    // only a power cut can lose the latest ones.
    const std::string setup = std::string("PRAGMA journal_mode=WAL;"
                                          "PRAGMA synchronous=NORMAL;"
                                          "CREATE TABLE IF NOT EXISTS ") +
                              kSettingsTable + ";";
    if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("set up");
        return false;
    }
    // Preparing looks up the table, so this must follow its creation. The chain stops at the first
    // failure; the statements already made are finalized in closeConnection.
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM settings WHERE key = ?1", -1, &select_, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO settings (key, type, value) VALUES (?1, ?2, ?3)", -1,
                           &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &remove_, nullptr) != SQLITE_OK) {
        logFailure("prepare");
        return false;
    }
    return true;
}

// A file that opens can still fail every read of a broken page, or every
// write: better found now, with everything still readable in it, than at
// the first save.
SettingsStore::Opened SettingsStore::check() {
    sqlite3_stmt* quick = nullptr;
    // The argument 1 ends the check at the first problem found. The result is a single row reading
    // "ok" or a row describing that problem.
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &quick, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(quick);
    if (rc == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(quick, 0));
        std::string found = verdict ? verdict : "";
        // The text is copied into a string first, as SQLite's pointer to it dies with the
        // statement.
        sqlite3_finalize(quick);
        if (found != "ok") {
            // One line: "*** in database main ***\nPage 2: …" names the page after the heading.
            const std::size_t heading = found.find("***\n");
            // The search meets the closing stars, since the opening ones are followed by a space.
            // Skipping four characters drops the stars and the line break and leaves "Page 2: …".
            if (heading != std::string::npos) found.erase(0, heading + 4);
            std::replace(found.begin(), found.end(), '\n', ' ');
            logError("SettingsStore: %s fails SQLite's quick check: %s", path_.c_str(), found.c_str());
            return Opened::Broken;
        }
    } else {
        // After a failed prepare the statement is null, which finalize accepts. After a failed
        // step, finalize reports that step's error again, so the error code read below is still
        // the right one.
        sqlite3_finalize(quick);
        logFailure("check");
        return isTheFiles(sqlite3_errcode(db_)) ? Opened::Broken : Opened::Unavailable;
    }

    // Insert and delete share one transaction, so the test key is never visible to another
    // connection and does not remain in the table.
    const std::string write = std::string("BEGIN IMMEDIATE;"
                                          "INSERT OR REPLACE INTO settings (key, type, value) VALUES ('") +
                              kCheckKey + "', 1, 0);DELETE FROM settings WHERE key = '" + kCheckKey + "';COMMIT;";
    if (sqlite3_exec(db_, write.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) return Opened::Usable;
    // Taken before the rollback, whose own result would replace it.
    const int code = sqlite3_errcode(db_);
    logFailure("write to");
    // The script stops at the statement that failed, which can leave its BEGIN in force;
    // autocommit is off for as long as a transaction is open.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (code == SQLITE_FULL) {
        logWarning("SettingsStore: the disk of %s is full; changes are kept until they can be written",
                   path_.c_str());
        return Opened::Usable;
    }
    return isTheFiles(code) ? Opened::Broken : Opened::Unavailable;
}

bool SettingsStore::startAfresh(const std::string& path) {
    const std::string aside = asideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        logError("SettingsStore: %s is unusable and cannot be moved aside: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // SQLite finds the log by adding "-wal" to the file's name, and the latest commits may be in
    // the log alone, so it follows the file under the matching name. The result is ignored because
    // there may be no log.
    std::rename((path + "-wal").c_str(), (aside + "-wal").c_str());
    // The -shm file is only an index of the log, which SQLite can build again.
    std::remove((path + "-shm").c_str());
    logError("SettingsStore: %s is not a settings store; moved it to %s and started a new one", path.c_str(),
             aside.c_str());
    // Calls openAt rather than openOrStartAfresh, so a new file that fails as well ends the
    // attempt instead of moving files aside in a loop.
    if (openAt(path) != Opened::Usable) {
        closeConnection();
        return false;
    }
    const std::vector<RescuedRow> rows = rescueSettings(aside, firstKeys_);
    // The most precious keys each in a commit of their own, so that they are
    // safe whatever happens to the rest.
    for (const RescuedRow& row : rows) {
        store(row.key, row.value);
        const bool first = std::find(firstKeys_.begin(), firstKeys_.end(), row.key) != firstKeys_.end();
        // With first keys {a} and rows a, b, c, the row a is committed alone here, and b and c go
        // together in the flush after the loop.
        if (first) flush();
    }
    flush();
    for (const std::string& key : firstKeys_) {
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const RescuedRow& row) { return row.key == key; });
        if (!found) logWarning("SettingsStore: \"%s\" could not be read from %s", key.c_str(), aside.c_str());
    }
    log("SettingsStore: copied %zu keys still readable in %s", rows.size(), aside.c_str());
    return true;
}

// Finalizing null does nothing, so this also suits a set of statements prepared only in part.
void SettingsStore::finalizeStatements() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    select_ = upsert_ = remove_ = nullptr;
}

void SettingsStore::close() {
    if (!db_) return;
    if (!pending_.empty() || inTransaction_) flush();
    // What the flush could not write is given up here. The list is emptied so that these changes
    // cannot end up in the next file opened.
    if (!pending_.empty()) {
        logError("SettingsStore: %zu changes could not be saved to %s", pending_.size(), path_.c_str());
    }
    closeConnection();
    pending_.clear();
}

// Drops the connection without committing, but keeps pending_ so that a caller can apply the
// changes again elsewhere. Statements go before the close, because sqlite3_close refuses a
// connection that still has some.
void SettingsStore::closeConnection() {
    if (!db_) return;
    if (inTransaction_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    finalizeStatements();
    sqlite3_close(db_);
    db_ = nullptr;
    inTransaction_ = false;
    reopenBeforeRetry_ = false;
    // The rollback undid whatever had been applied but not committed.
    for (auto& [key, change] : pending_) change.applied = false;
}

void SettingsStore::logFailure(const char* what) const {
    // The handle is null only when SQLite had no memory to make one.
    logError("SettingsStore: cannot %s %s: %s", what, path_.c_str(), db_ ? sqlite3_errmsg(db_) : "out of memory");
}

void SettingsStore::ensureOpen() {
    if (db_ || triedDefault_) return;
    // The default file is tried once. If it cannot be opened, getters return their defaults and
    // setters log the loss, without a new attempt at each call.
    triedDefault_ = true;
    open(FileUtils::getInstance()->getWritablePath() + "/settings.db");
}

bool SettingsStore::beginIfNeeded() {
    if (inTransaction_) return true;
    // IMMEDIATE takes the write lock now, so a competing writer is noticed here and not at a later
    // statement. The lock is then held until the commit or a rollback.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        logFailure("begin a write to");
        return false;
    }
    inTransaction_ = true;
    return true;
}

std::optional<StoredValue> SettingsStore::find(const std::string& key) {
    // A pending removal has no value, so it answers "not there" even while the table still has the
    // row.
    if (const auto it = pending_.find(key); it != pending_.end()) return it->second.value;
    if (!db_) return std::nullopt;
    ResetOnExit reset{select_};
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(select_);
    if (rc != SQLITE_ROW) {
        // SQLITE_DONE is the ordinary answer for a key that is not stored; anything else is a read
        // error. The caller gets no value in both cases.
        if (rc != SQLITE_DONE) logFailure("read");
        return std::nullopt;
    }
    auto value = StoredValue::read(select_, 0);
    if (!value) logWarning("SettingsStore: \"%s\" holds a value of no known type", key.c_str());
    return value;
}

std::optional<StoredValue> SettingsStore::lookUp(const std::string& key, Type type) {
    auto value = find(key);
    // Types are not converted into each other: a key saved with setFloatForKey and read with
    // getDoubleForKey yields the default.
    if (value && value->type != type) {
        logWarning("SettingsStore: \"%s\" holds %s, not %s; using the default", key.c_str(), typeName(value->type),
                   typeName(type));
        return std::nullopt;
    }
    return value;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    ensureOpen();
    const auto value = lookUp(key, Type::Bool);
    return value ? value->integer != 0 : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    ensureOpen();
    const auto value = lookUp(key, Type::Integer);
    return value ? static_cast<int>(value->integer) : defaultValue;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    ensureOpen();
    const auto value = lookUp(key, Type::Float);
    // A double holds any finite float exactly, so narrowing gives back the value that
    // setFloatForKey widened.
    return value ? static_cast<float>(value->number) : defaultValue;
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    ensureOpen();
    const auto value = lookUp(key, Type::Double);
    return value ? value->number : defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    ensureOpen();
    auto value = lookUp(key, Type::String);
    return value ? std::move(value->text) : defaultValue;
}

void SettingsStore::store(const std::string& key, std::optional<StoredValue> value) {
    ensureOpen();
    if (!db_) {
        logError("SettingsStore: no store is open; the value of \"%s\" is lost", key.c_str());
        return;
    }
    // There is one entry per key, and the latest change wins: setting "a" to 1 and then to 2
    // before a flush leaves only 2 to be written.
    Pending& change = pending_[key];
    change.value = std::move(value);
    // A failure here is not reported to the caller; the change stays marked as not applied, and
    // flush tries it again.
    change.applied = apply(key, change.value);
}

bool SettingsStore::apply(const std::string& key, const std::optional<StoredValue>& value) {
    if (!beginIfNeeded()) return false;
    sqlite3_stmt* statement = value ? upsert_ : remove_;
    ResetOnExit reset{statement};
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
        sqlite3_bind_int(statement, 2, static_cast<int>(value->type));
        value->bind(statement, 3);
    }
    // Neither statement returns rows, so success is SQLITE_DONE. Deleting a key that is not stored
    // also ends this way.
    if (sqlite3_step(statement) == SQLITE_DONE) return true;
    const int code = sqlite3_errcode(db_);
    logFailure(value ? "write to" : "delete from");
    // Only noted here: reopening now would finalize the statement that `reset` still has to reset,
    // and flush may be walking pending_ at this moment.
    if (isTheFiles(code)) reopenBeforeRetry_ = true;
    return false;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    store(key, StoredValue::ofInteger(Type::Bool, value ? 1 : 0));
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    store(key, StoredValue::ofInteger(Type::Integer, value));
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    store(key, StoredValue::ofNumber(Type::Float, static_cast<double>(value)));
}

void SettingsStore::setDoubleForKey(const std::string& key, double value) {
    store(key, StoredValue::ofNumber(Type::Double, value));
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    store(key, StoredValue::ofText(value));
}

// Tells whether a row exists, whatever its type, so it can be true for a key whose typed getter
// returns the default.
bool SettingsStore::hasKey(const std::string& key) {
    ensureOpen();
    if (const auto it = pending_.find(key); it != pending_.end()) return it->second.value.has_value();
    if (!db_) return false;
    ResetOnExit reset{select_};
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(select_) == SQLITE_ROW;
}

void SettingsStore::removeValueForKey(const std::string& key) { store(key, std::nullopt); }

bool SettingsStore::flush() {
    if (!db_) return false;
    if (pending_.empty() && !inTransaction_) return true;
    if (reopenBeforeRetry_) {
        // The file failed a write: opened again it is checked, and moved
        // aside with what it still holds; the changes then go to the new one.
        logWarning("SettingsStore: %s failed a write; checking it again", path_.c_str());
        // Set aside because startAfresh stores and flushes the rescued rows through this same
        // pending_.
        auto changes = std::move(pending_);
        pending_.clear();
        // Also clears reopenBeforeRetry_, so the flushes made while rows are rescued do not enter
        // this branch again on account of the old failure.
        closeConnection();
        const std::string path = path_;
        openOrStartAfresh(path);
        pending_ = std::move(changes);
        // The new connection has seen none of these changes, so the loop below must apply them
        // all.
        for (auto& [key, change] : pending_) change.applied = false;
        if (!db_) {
            logError("SettingsStore: no store is open; %zu changes are lost", pending_.size());
            pending_.clear();
            return false;
        }
    }
    for (auto& [key, change] : pending_) {
        // Changes already in the open transaction are skipped. One that fails again does not hold
        // the others back from the commit.
        if (!change.applied) change.applied = apply(key, change.value);
    }
    return commit();
}

bool SettingsStore::commit() {
    // Reached with no transaction when none could be begun, so nothing was written.
    if (!inTransaction_) return false;
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(db_);
        logError("SettingsStore: cannot commit %zu changes to %s: %s; they are kept for the next flush",
                 pending_.size(), path_.c_str(), sqlite3_errmsg(db_));
        // A busy commit keeps its transaction; any other failure has rolled it back.
        if (sqlite3_get_autocommit(db_)) {
            inTransaction_ = false;
            // The rollback took the applied changes with it, so the next flush has to write them
            // again. After a busy commit the marks stay, and the next flush need only repeat the
            // commit.
            for (auto& [key, change] : pending_) change.applied = false;
        }
        if (isTheFiles(code)) reopenBeforeRetry_ = true;
        return false;
    }
    inTransaction_ = false;
    std::size_t unwritten = 0;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Only what the commit has saved leaves the list. With three changes of which one could
        // not be applied, two are erased, one stays and the result is false.
        if (it->second.applied) {
            it = pending_.erase(it);
        } else {
            ++unwritten;
            ++it;
        }
    }
    if (unwritten > 0) {
        logError("SettingsStore: %zu changes could not be written to %s; they are kept for the next flush", unwritten,
                 path_.c_str());
    }
    return unwritten == 0;
}

}  // namespace engine
