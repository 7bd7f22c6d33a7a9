#include "server/Database.h"

#include <sqlite3.h>

namespace ebrin::server {

Query::Query(Connection& connection, sqlite3_stmt* statement) : connection_(&connection), statement_(statement) {}

Query::Query(Query&& other) noexcept : connection_(other.connection_), statement_(other.statement_) {
    other.statement_ = nullptr;
}

Query::~Query() {
    if (statement_ != nullptr) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
}

Query& Query::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK) {
        connection_->fail("bind");
    }
    return *this;
}

Query& Query::bind(int index, std::string_view text) {
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        connection_->fail("bind");
    }
    return *this;
}

Query& Query::bind(int index, Blob blob) {
    if (sqlite3_bind_blob64(statement_, index, blob.bytes.data(), blob.bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK) {
        connection_->fail("bind");
    }
    return *this;
}

Query& Query::bind(int index, std::nullptr_t) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) {
        connection_->fail("bind");
    }
    return *this;
}

bool Query::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    connection_->fail(sqlite3_sql(statement_));
}

void Query::run() {
    while (step()) {
    }
}

std::int64_t Query::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::text(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(size));
}

Connection::Connection(const std::filesystem::path& file) {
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

Connection::~Connection() {
    for (auto& [sql, statement] : statements_) {
        sqlite3_finalize(statement);
    }
    sqlite3_close(db_);
}

void Connection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw DatabaseError(std::string("database: ") + message);
    }
}

sqlite3_stmt* Connection::prepare(const char* sql) {
    const auto it = statements_.find(sql);
    if (it != statements_.end()) {
        if (sqlite3_stmt_busy(it->second) != 0) {
            throw std::logic_error(std::string("statement used twice at once: ") + sql);
        }
        return it->second;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
        fail(sql);
    }
    statements_.emplace(sql, statement);
    return statement;
}

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

void Connection::fail(const std::string& what) const {
    throw DatabaseError("database: " + std::string(sqlite3_errmsg(db_)) + " (" + what + ")");
}

Database::Database(std::filesystem::path file) : file_(std::move(file)) {
    writer_ = std::make_unique<Connection>(file_);
    // WAL lets the request threads read while one of them writes; NORMAL
    // keeps every commit consistent after a crash and loses at most the
    // last ones on a power cut, which is the right trade for comments.
    writer_->exec("PRAGMA journal_mode = WAL");
    writer_->exec("PRAGMA synchronous = NORMAL");
}

Database::~Database() = default;

// IMMEDIATE takes the write lock at once, so a transaction never fails
// half-way because another connection started writing first.
Database::Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.query("BEGIN IMMEDIATE").run();
}

Database::Transaction::~Transaction() {
    if (open_) {
        try {
            connection_.query("ROLLBACK").run();
        } catch (const DatabaseError&) {
            // The transaction is gone already (SQLite rolls back on some errors by itself).
        }
    }
}

void Database::Transaction::commit() {
    connection_.query("COMMIT").run();
    open_ = false;
}

Database::Lease::Lease(Database& database) : database_(database) {
    {
        std::lock_guard<std::mutex> lock(database_.poolMutex_);
        if (!database_.idleReaders_.empty()) {
            connection_ = std::move(database_.idleReaders_.back());
            database_.idleReaders_.pop_back();
        }
    }
    if (!connection_) {
        connection_ = std::make_unique<Connection>(database_.file_);
        connection_->exec("PRAGMA query_only = ON");
    }
}

Database::Lease::~Lease() {
    std::lock_guard<std::mutex> lock(database_.poolMutex_);
    database_.idleReaders_.push_back(std::move(connection_));
}

}  // namespace ebrin::server
