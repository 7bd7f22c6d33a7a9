#include "server/SqliteDatabase.h"

#include <sqlite3.h>

#include <cstring>

namespace ebrin::server {

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::filesystem::path& file) {
        const int rc = sqlite3_open_v2(file.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw DatabaseError("cannot open database " + file.string() + ": " + message);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Another process (an admin command) may hold the write lock for a moment.
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA foreign_keys = ON");
    }

    ~SqliteConnection() override {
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

    [[noreturn]] void fail(const std::string& what) const {
        throw DatabaseError("database: " + std::string(sqlite3_errmsg(db_)) + " (" + what + ")");
    }

protected:
    std::unique_ptr<Statement> compile(const char* sql) override;

private:
    sqlite3* db_ = nullptr;
};

namespace {

constexpr std::string_view kForUpdate = " FOR UPDATE";

class SqliteStatement : public Statement {
public:
    SqliteStatement(SqliteConnection& connection, sqlite3_stmt* statement)
        : connection_(connection), statement_(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(statement_); }

    void bindInteger(int index, std::int64_t value) override { check(sqlite3_bind_int64(statement_, index, value)); }
    void bindText(int index, std::string_view text) override {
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
            changes_ = sqlite3_changes(sqlite3_db_handle(statement_));
            return false;
        }
        connection_.fail(sqlite3_sql(statement_));
    }

    bool isNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t integer(int column) const override { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) const override {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        const int size = sqlite3_column_bytes(statement_, column);
        return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
    }
    int changes() const override { return changes_; }
    void reset() override {
        sqlite3_reset(statement_);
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

SqliteDatabase::SqliteDatabase(std::filesystem::path file) : file_(std::move(file)), name_(file_.string()) {
    writer_ = std::make_unique<SqliteConnection>(file_);
    // WAL lets the request threads read while one of them writes; NORMAL
    // keeps every commit consistent after a crash and loses at most the
    // last ones on a power cut, which is the right trade for comments.
    writer_->exec("PRAGMA journal_mode = WAL");
    writer_->exec("PRAGMA synchronous = NORMAL");
}

SqliteDatabase::~SqliteDatabase() = default;

int SqliteDatabase::schemaVersion(Connection& connection) {
    auto q = connection.query("PRAGMA user_version");
    q.step();
    return static_cast<int>(q.integer(0));
}

void SqliteDatabase::setSchemaVersion(Connection& connection, int version) {
    // PRAGMA takes no parameters; the version is our own number, not input.
    const std::string sql = "PRAGMA user_version = " + std::to_string(version);
    connection.exec(sql.c_str());
}

void SqliteDatabase::run(bool write, const std::function<void(Connection&)>& body) {
    if (write) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        // IMMEDIATE takes the write lock at once, so a transaction never
        // fails half-way because another connection started writing first.
        writer_->query("BEGIN IMMEDIATE").run();
        try {
            body(*writer_);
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
        reader = std::make_unique<SqliteConnection>(file_);
        reader->exec("PRAGMA query_only = ON");
    }
    struct GiveBack {
        SqliteDatabase& database;
        std::unique_ptr<SqliteConnection>& reader;
        ~GiveBack() {
            std::lock_guard<std::mutex> lock(database.poolMutex_);
            database.idleReaders_.push_back(std::move(reader));
        }
    } giveBack{*this, reader};
    body(*reader);
}

}  // namespace ebrin::server
