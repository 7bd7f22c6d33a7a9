// The store's access to its SQL database, whichever engine holds it: a file
// of SQLite (the default, and the embedded server's) or a PostgreSQL
// database shared by several servers. Request threads call write() and
// read() at once; each call has a connection of its own for its duration.
//
// Statements are written once for both engines, with "?N" parameters, and
// prepared once per connection, never assembled from input. A statement that
// locks the rows it reads ends in " FOR UPDATE": PostgreSQL takes the lock,
// SQLite (whose write transactions hold the whole database) leaves it out.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ebrin::server {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A raw byte string bound as a BLOB (BYTEA) rather than TEXT.
struct Blob {
    std::string_view bytes;
};

// One prepared statement of one connection, implemented by each engine.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindText(int index, std::string_view text) = 0;
    virtual void bindBlob(int index, std::string_view bytes) = 0;
    virtual void bindNull(int index) = 0;
    // Runs the statement on the first call; advances to the next row.
    virtual bool step() = 0;
    virtual bool isNull(int column) const = 0;
    virtual std::int64_t integer(int column) const = 0;
    // Text and blobs alike: the stored bytes.
    virtual std::string text(int column) const = 0;
    // Rows inserted, changed or deleted by the statement once it has run.
    virtual int changes() const = 0;
    // Forgets the bindings and the rows, ready for the next use.
    virtual void reset() = 0;
    // Between the first step() and reset().
    virtual bool busy() const = 0;
};

// One use of a cached prepared statement: bind, step, read columns. The
// statement is reset when the Query ends.
class Query {
public:
    explicit Query(Statement& statement) : statement_(&statement) {}
    Query(Query&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
    Query& operator=(Query&&) = delete;
    ~Query() {
        if (statement_ != nullptr) {
            statement_->reset();
        }
    }

    Query& bind(int index, std::int64_t value) { return statement_->bindInteger(index, value), *this; }
    Query& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query& bind(int index, std::string_view text) { return statement_->bindText(index, text), *this; }
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, Blob blob) { return statement_->bindBlob(index, blob.bytes), *this; }
    Query& bind(int index, std::nullptr_t) { return statement_->bindNull(index), *this; }
    template <typename T>
    Query& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    // Advances to the next row; false when there is none.
    bool step() { return statement_->step(); }
    // Runs a statement whose rows (if any) are not read.
    void run() {
        while (step()) {
        }
    }
    // Rows changed by the statement, once run.
    int changes() const { return statement_->changes(); }

    bool isNull(int column) const { return statement_->isNull(column); }
    std::int64_t integer(int column) const { return statement_->integer(column); }
    std::string text(int column) const { return statement_->text(column); }

private:
    Statement* statement_;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    virtual ~Connection() = default;

    // Prepared once per connection and kept; the SQL must be a string with
    // static storage (its address keys the cache).
    template <typename... Args>
    Query query(const char* sql, const Args&... args) {
        Query q(prepare(sql));
        int index = 0;
        (q.bind(++index, args), ...);
        return q;
    }

    // Statements without parameters, several at once: schema, transactions.
    virtual void exec(const char* sql) = 0;

protected:
    virtual std::unique_ptr<Statement> compile(const char* sql) = 0;
    // Engines call it before closing their handle, which the statements need.
    void forgetStatements() { statements_.clear(); }

private:
    Statement& prepare(const char* sql);

    std::unordered_map<const char*, std::unique_ptr<Statement>> statements_;
};

enum class Engine { Sqlite, Postgres };

class Database {
public:
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database() = default;

    virtual Engine engine() const = 0;
    // Names the database in messages: the SQLite file, or the URL without its password.
    const std::string& name() const { return name_; }

    // Runs f(Connection&) in one transaction that takes its write locks at
    // once; an exception rolls it back and propagates.
    template <typename F>
    auto write(F&& f) -> decltype(f(std::declval<Connection&>())) {
        return call(true, std::forward<F>(f));
    }

    // Runs f(Connection&) outside a transaction: each statement reads one
    // consistent state (the reads here are single statements, and a
    // transaction would double their cost).
    template <typename F>
    auto read(F&& f) -> decltype(f(std::declval<Connection&>())) {
        return call(false, std::forward<F>(f));
    }

    // Inside write(): the version of the schema, 0 for an empty database,
    // and its change. The first also keeps other servers from changing the
    // schema until the transaction ends.
    virtual int schemaVersion(Connection& connection) = 0;
    virtual void setSchemaVersion(Connection& connection, int version) = 0;

protected:
    explicit Database(std::string name) : name_(std::move(name)) {}

    virtual void run(bool write, const std::function<void(Connection&)>& body) = 0;

private:
    std::string name_;

    template <typename F>
    auto call(bool write, F&& f) -> decltype(f(std::declval<Connection&>())) {
        using Result = decltype(f(std::declval<Connection&>()));
        if constexpr (std::is_void_v<Result>) {
            run(write, [&](Connection& c) { f(c); });
        } else {
            std::optional<Result> result;
            run(write, [&](Connection& c) { result.emplace(f(c)); });
            return std::move(*result);
        }
    }
};

// "postgresql://..." and "postgres://..." name a PostgreSQL database (libpq's
// URL form); anything else is a SQLite file.
bool isPostgresUrl(const std::string& location);

// Opens the database (a SQLite file is created when missing). Throws
// DatabaseError with a message fit for an operator.
std::unique_ptr<Database> openDatabase(const std::string& location);

}  // namespace ebrin::server
