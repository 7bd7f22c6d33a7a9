/*
 * Runs the store's transactions on SQLite. A write body runs on the one writer connection between
 * BEGIN IMMEDIATE and COMMIT, under writeMutex_; a read body runs on a connection borrowed from
 * idleReaders_, or on a new one when none is idle. Connections compile SQL into statements that
 * bind, step and copy values out, and a failure in those steps is thrown as a DatabaseError with
 * SQLite's own message. The constructor puts the file through problem() before a body can run, so
 * a broken file shows up at start and not in the middle of a request.
 */
#include "server/SqliteDatabase.h"

#include <sqlite3.h>

#include <cstring>
#include <ctime>
#include <system_error>

namespace ebrin::server {

class SqliteConnection : public Connection {
public:
    // NOMUTEX turns off SQLite's own locking of the handle, so one thread at a time may use a
    // connection. The writer has writeMutex_ for that; a reader is out of the pool while it is in
    // use.
    explicit SqliteConnection(const std::filesystem::path& file) {
        const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still hands back a handle, which holds the message and has to
            // be closed; it is null when SQLite could not allocate one. The close happens here
            // because the destructor does not run for a constructor that throws.
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw DatabaseError("cannot open database " + file.string() + ": " + message);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Another process (an admin command) may hold the write lock for a moment.
        sqlite3_busy_timeout(db_, 5000);
        // SQLite keeps this setting per connection, not in the file, so it is made on each one
        // that is opened.
        exec("PRAGMA foreign_keys = ON");
    }

    ~SqliteConnection() override {
        // Statements must be finalized before sqlite3_close, which otherwise answers SQLITE_BUSY
        // and leaves the connection open. The base class's destructor would run too late for that.
        forgetStatements();
        sqlite3_close(db_);
    }

    void exec(const char* sql) override {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw DatabaseError(std::string("database: ") + message);
        }
    }

    // Why the file cannot serve: empty when it reads and writes. Failures of
    // the moment (a lock held too long) are thrown as DatabaseError.
    std::string problem() {
        // The journal mode is the first thing here that reads the file, so one that is not a
        // database already fails at this point. WAL stays recorded in the file; synchronous holds
        // for this connection.
        for (const char* sql : {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"}) {
            if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return verdict(sql);
        }
        std::string quick;
        int version = 0;
        // quick_check(1) stops at the first fault and returns one row, either "ok" or a
        // description. The version is read along with it for the test write below.
        if (!firstValue("PRAGMA quick_check(1)", &quick) || !firstValue("PRAGMA user_version", nullptr, &version)) {
            return verdict("PRAGMA quick_check");
        }
        if (quick != "ok") return "it fails SQLite's quick check: " + quick;
        // A test write: the version as it is, committed.
        const std::string write = "BEGIN IMMEDIATE; PRAGMA user_version = " + std::to_string(version) + "; COMMIT";
        // sqlite3_exec stops at the first statement that fails, which can leave the transaction
        // open; verdict() rolls it back.
        if (sqlite3_exec(db_, write.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return verdict("a test write");
        return {};
    }

    // Reads the connection's latest error, so it must be called before any other SQLite call on
    // that connection.
    [[noreturn]] void fail(const std::string& what) const {
        throw DatabaseError("database: " + std::string(sqlite3_errmsg(db_)) + " (" + what + ")");
    }

protected:
    std::unique_ptr<Statement> compile(const char* sql) override;

private:
    // The first column of the first row of `sql`, as text or as a number.
    bool firstValue(const char* sql, std::string* text, int* number = nullptr) {
        sqlite3_stmt* statement = nullptr;
        // An error and an empty result both give false. The text is copied before the finalize
        // below, which ends the life of SQLite's buffer.
        const bool found = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK &&
                           sqlite3_step(statement) == SQLITE_ROW;
        if (found && text != nullptr) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            *text = value != nullptr ? value : "";
        }
        if (found && number != nullptr) *number = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return found;
    }

    // What a failed statement says of the file; a failure of the moment is thrown.
    std::string verdict(const char* what) {
        // Extended codes carry the primary one in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and
        // 517 & 0xff is 5, SQLITE_BUSY. Code and message are taken before the ROLLBACK, which
        // would replace them.
        const int code = sqlite3_errcode(db_) & 0xff;
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // Out of memory counts as the file's: a broken one claiming a huge record does that.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_FULL || code == SQLITE_IOERR ||
            code == SQLITE_CANTOPEN) {
            throw DatabaseError("database: " + message + " (" + what + ")");
        }
        return message;
    }

    sqlite3* db_ = nullptr;
};

namespace {

// SQLite has no row locks and rejects this clause; the lock that BEGIN IMMEDIATE takes on the
// whole database does its work here.
constexpr std::string_view kForUpdate = " FOR UPDATE";

// Owns one compiled statement and reports errors through its connection, which must outlive it.
class SqliteStatement : public Statement {
public:
    SqliteStatement(SqliteConnection& connection, sqlite3_stmt* statement)
        : connection_(connection), statement_(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void bindInteger(int index, std::int64_t value) override { check(sqlite3_bind_int64(statement_, index, value)); }
    void bindText(int index, std::string_view text) override {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go before
        // step() runs.
        check(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    }
    void bindBlob(int index, std::string_view bytes) override {
        check(sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    }
    void bindNull(int index) override { check(sqlite3_bind_null(statement_, index)); }

    bool step() override {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            // The count is kept now because a later statement on the same connection would change
            // it. It means something after an INSERT, UPDATE or DELETE only; for others SQLite
            // still reports the previous one.
            changes_ = sqlite3_changes(sqlite3_db_handle(statement_));
            return false;
        }
        connection_.fail(sqlite3_sql(statement_));
    }

    bool isNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const override {
        // Reading as a blob with its length keeps zero bytes, so one method serves text and blob
        // columns. NULL gives an empty string; isNull() tells the two apart.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        const int size = sqlite3_column_bytes(statement_, column);
        return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
    }
    int changes() const override { return changes_; }
    void reset() override {
        sqlite3_reset(statement_);
        // sqlite3_reset keeps the bound values, so without this a parameter left unbound next time
        // would silently reuse the old one.
        sqlite3_clear_bindings(statement_);
        changes_ = 0;
    }
    bool busy() const override { return sqlite3_stmt_busy(statement_) != 0; }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK) {
            connection_.fail("bind");
        }
    }

    SqliteConnection& connection_;
    sqlite3_stmt* statement_;
    int changes_ = 0;
};

}  // namespace

// Drops a closing " FOR UPDATE", so that "... WHERE secret_hash = ?1 FOR UPDATE" compiles as "...
// WHERE secret_hash = ?1". The clause is found only at the very end of the text. The length is
// passed to SQLite because the clause still follows in the buffer.
std::unique_ptr<Statement> SqliteConnection::compile(const char* sql) {
    std::string_view text(sql);
    if (text.size() > kForUpdate.size() && text.substr(text.size() - kForUpdate.size()) == kForUpdate) {
        text.remove_suffix(kForUpdate.size());
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK) {
        fail(sql);
    }
    return std::make_unique<SqliteStatement>(*this, statement);
}

SqliteDatabase::SqliteDatabase(std::filesystem::path file) : Database(file.string()), file_(std::move(file)) {
    writer_ = std::make_unique<SqliteConnection>(file_);
    // WAL lets the request threads read while one of them writes; NORMAL
    // keeps every commit consistent after a crash and loses at most the
    // last ones on a power cut, which is the right trade for comments.
    const std::string problem = writer_->problem();
    if (!problem.empty()) {
        writer_.reset();
        throw BrokenDatabase("database " + name() + " is unusable: " + problem);
    }
}

std::filesystem::path SqliteDatabase::moveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::filesystem::path aside = base;
    // A second move within the same second gets "-2" after the time, a third "-3", so an earlier
    // copy is not overwritten.
    for (int n = 2; std::filesystem::exists(aside); ++n) aside = base + "-" + std::to_string(n);
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error) throw DatabaseError("cannot move " + file.string() + " aside: " + error.message());
    // SQLite finds the log by the database's name, so it takes the new name too. It may not exist,
    // hence the ignored error. The -shm file is just an index of the log that SQLite rebuilds.
    std::filesystem::rename(file.string() + "-wal", aside.string() + "-wal", error);
    std::filesystem::remove(file.string() + "-shm", error);
    return aside;
}

SqliteDatabase::~SqliteDatabase() = default;

// A new file answers 0, which Store::open() takes for an empty database.
int SqliteDatabase::schemaVersion(Connection& connection) {
    auto q = connection.query("PRAGMA user_version");
    q.step();
    return static_cast<int>(q.integer(0));
}

void SqliteDatabase::setSchemaVersion(Connection& connection, int version) {
    // PRAGMA takes no parameters; the version is our own number, not input.
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    // The number lies in the database header and belongs to the transaction, so a rollback also
    // restores the old version.
    connection.exec(sql.c_str());
}

// The write mutex is not recursive: a write body must not start another write on the same
// database, or it would wait for itself.
void SqliteDatabase::run(bool write, const std::function<void(Connection&)>& body) {
    if (write) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        // IMMEDIATE takes the write lock at once, so a transaction never
        // fails half-way because another connection started writing first.
        writer_->query("BEGIN IMMEDIATE").run();
        try {
            body(*writer_);
            // COMMIT is inside the try, so a failed commit is rolled back as well and the
            // connection is free for the next BEGIN.
            writer_->query("COMMIT").run();
        } catch (...) {
            try {
                writer_->query("ROLLBACK").run();
            } catch (const DatabaseError&) {
                // The transaction is gone already (SQLite rolls back on some errors by itself).
            }
            throw;
        }
        return;
    }
    std::unique_ptr<SqliteConnection> reader;
    {
        std::lock_guard<std::mutex> lock(poolMutex_);
        if (!idleReaders_.empty()) {
            reader = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    if (!reader) {
        // Opened outside poolMutex_, so other requests need not wait for it. The pool grows to the
        // largest number of reads that ran at once.
        reader = std::make_unique<SqliteConnection>(file_);
        // A read body that tries to write gets an error instead of going round the writer's queue.
        reader->exec("PRAGMA query_only = ON");
    }
    // The destructor returns the connection even when the body throws. It is declared after
    // reader, so it runs while reader still holds the connection.
    struct GiveBack {
        SqliteDatabase& database;
        std::unique_ptr<SqliteConnection>& reader;
        ~GiveBack() {
            std::lock_guard<std::mutex> lock(database.poolMutex_);
            database.idleReaders_.push_back(std::move(reader));
        }
    } giveBack{*this, reader};
    // No BEGIN surrounds a read body: two queries in it may see different commits.
    body(*reader);
}

}  // namespace ebrin::server
