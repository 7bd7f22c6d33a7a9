// The SQLite engine of the store: one writer connection behind a mutex
// (writes are serialised by SQLite anyway; queuing them here spares the busy
// loop) and a pool of reader connections, which WAL lets read while the
// writer writes. Safe to use from every request thread at once.
#pragma once

#include "server/Database.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace ebrin::server {

class SqliteConnection;

// A file that is not a database, or one SQLite finds broken (its quick check,
// a test write): unlike a busy or unreachable one, it will not mend itself.
class BrokenDatabase : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

class SqliteDatabase : public Database {
public:
    // Opens or creates the file (its folder must exist). Throws
    // BrokenDatabase when the file fails the checks, DatabaseError when it
    // cannot be opened now.
    explicit SqliteDatabase(std::filesystem::path file);

    // Renames a broken file (and its write-ahead log) to a name of its own
    // beside it, "<file>.corrupt-<time>", and returns that name; throws
    // DatabaseError when it cannot.
    static std::filesystem::path moveAside(const std::filesystem::path& file);
    ~SqliteDatabase() override;

    Engine engine() const override { return Engine::Sqlite; }

    int schemaVersion(Connection& connection) override;
    void setSchemaVersion(Connection& connection, int version) override;

protected:
    void run(bool write, const std::function<void(Connection&)>& body) override;

private:
    std::filesystem::path file_;
    std::mutex writeMutex_;
    std::unique_ptr<SqliteConnection> writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<SqliteConnection>> idleReaders_;
};

}  // namespace ebrin::server
