// SQLite access for the server's request threads: one writer connection
// behind a mutex (writes are serialised by SQLite anyway; queuing them here
// spares the busy loop) and a pool of reader connections, which WAL lets
// read while the writer writes. Every statement is prepared once per
// connection and bound, never assembled from input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ebrin::server {

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A raw byte string bound as a BLOB rather than TEXT.
struct Blob {
    std::string_view bytes;
};

class Connection;

// One use of a cached prepared statement: bind, step, read columns. The
// statement is reset and its bindings cleared when the Query ends.
class Query {
public:
    Query(Connection& connection, sqlite3_stmt* statement);
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    ~Query();

    Query& bind(int index, std::int64_t value);
    Query& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
    Query& bind(int index, std::string_view text);
    Query& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Query& bind(int index, Blob blob);
    Query& bind(int index, std::nullptr_t);

    // Advances to the next row; false when there is none.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    Connection* connection_;
    sqlite3_stmt* statement_;
};

class Connection {
public:
    explicit Connection(const std::filesystem::path& file);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Prepared once per connection and kept; the SQL must be a string with
    // static storage (its address keys the cache).
    template <typename... Args>
    Query query(const char* sql, const Args&... args) {
        Query q(*this, prepare(sql));
        int index = 0;
        (q.bind(++index, args), ...);
        return q;
    }

    // Statements without parameters: schema, pragmas, transactions.
    void exec(const char* sql);

    std::int64_t lastInsertId() const;
    int changes() const;
    [[noreturn]] void fail(const std::string& what) const;

private:
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

class Database {
public:
    explicit Database(std::filesystem::path file);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    const std::filesystem::path& file() const { return file_; }

    // Runs f(Connection&) inside BEGIN IMMEDIATE ... COMMIT; an exception
    // rolls the transaction back and propagates.
    template <typename F>
    auto write(F&& f) -> decltype(f(std::declval<Connection&>())) {
        std::lock_guard<std::mutex> lock(writeMutex_);
        Transaction transaction(*writer_);
        if constexpr (std::is_void_v<decltype(f(*writer_))>) {
            f(*writer_);
            transaction.commit();
        } else {
            auto result = f(*writer_);
            transaction.commit();
            return result;
        }
    }

    // Runs f(Connection&) on a reader connection. Each statement reads one
    // consistent state of the database (there is no enclosing transaction:
    // the reads here are single statements, and BEGIN/COMMIT would double
    // their cost).
    template <typename F>
    auto read(F&& f) -> decltype(f(std::declval<Connection&>())) {
        Lease lease(*this);
        return f(lease.connection());
    }

private:
    class Transaction {
    public:
        explicit Transaction(Connection& connection);
        ~Transaction();
        void commit();

    private:
        Connection& connection_;
        bool open_ = true;
    };

    class Lease {
    public:
        explicit Lease(Database& database);
        ~Lease();
        Connection& connection() { return *connection_; }

    private:
        Database& database_;
        std::unique_ptr<Connection> connection_;
    };

    std::filesystem::path file_;
    std::mutex writeMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
};

}  // namespace ebrin::server
