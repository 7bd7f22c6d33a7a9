#include "engine/store/SettingsRescue.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// The header fields that make SQLite refuse a file it could otherwise read
// (offsets of the database header): the read and write format versions (1
// rollback journal, 2 write-ahead log) and the schema format (at most 4).
constexpr std::size_t kWriteVersion = 18;
constexpr std::size_t kReadVersion = 19;
constexpr std::size_t kSchemaFormat = 44;
constexpr std::size_t kHeaderSize = 100;

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            db = nullptr;
        }
    }
    ~Connection() { sqlite3_close(db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

struct Statement {
    sqlite3_stmt* statement = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) statement = nullptr;
    }
    ~Statement() { sqlite3_finalize(statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

struct Rows {
    std::map<std::string, StoredValue> byKey;

    // Takes rows of (key, type, value) until the statement ends or fails.
    void takeAll(sqlite3_stmt* statement) {
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) take(statement);
    }
    void take(sqlite3_stmt* row) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        if (key == nullptr) return;
        if (auto value = StoredValue::read(row, 1)) byKey.emplace(key, std::move(*value));
    }
};

// Whether the table could be read at all; what it gave is in `rows`.
bool readTable(const std::string& path, const std::vector<std::string>& firstKeys, Rows& rows) {
    Connection connection(path);
    Statement one(connection.db, "SELECT key, type, value FROM settings WHERE key = ?1");
    if (one.statement == nullptr) return false;
    // A key looked up alone reads only the pages on its way.
    for (const std::string& key : firstKeys) {
        sqlite3_bind_text(one.statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(one.statement) == SQLITE_ROW) rows.take(one.statement);
        sqlite3_reset(one.statement);
    }
    Statement forward(connection.db, "SELECT key, type, value FROM settings ORDER BY key");
    rows.takeAll(forward.statement);
    Statement backward(connection.db, "SELECT key, type, value FROM settings ORDER BY key DESC");
    rows.takeAll(backward.statement);
    return true;
}

// Puts format numbers that no SQLite writes back to ones it reads.
void mendHeader(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    char header[kHeaderSize];
    if (!file.read(header, sizeof header)) return;
    if (static_cast<unsigned char>(header[kWriteVersion]) > 2) header[kWriteVersion] = 2;
    if (static_cast<unsigned char>(header[kReadVersion]) > 2) header[kReadVersion] = 2;
    const unsigned format = (static_cast<unsigned char>(header[kSchemaFormat]) << 24) |
                            (static_cast<unsigned char>(header[kSchemaFormat + 1]) << 16) |
                            (static_cast<unsigned char>(header[kSchemaFormat + 2]) << 8) |
                            static_cast<unsigned char>(header[kSchemaFormat + 3]);
    if (format > 4) {
        header[kSchemaFormat] = header[kSchemaFormat + 1] = header[kSchemaFormat + 2] = 0;
        header[kSchemaFormat + 3] = 4;
    }
    file.seekp(0);
    file.write(header, sizeof header);
}

// Gives the table its own definition again: the rows are still where the
// schema says they start, whatever became of the text around them.
void mendSchema(const std::string& path) {
    Connection connection(path);
    if (connection.db == nullptr) return;
    sqlite3_exec(connection.db, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr);
    Statement update(connection.db,
                     "UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = 'settings' AND sql IS NOT ?1");
    if (update.statement == nullptr) return;
    const std::string definition = std::string("CREATE TABLE ") + kSettingsTable;
    sqlite3_bind_text(update.statement, 1, definition.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(update.statement);
}

void removeCopy(const std::string& copy) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(copy + suffix, ignored);
}

}  // namespace

std::vector<RescuedRow> rescueSettings(const std::string& file, const std::vector<std::string>& firstKeys) {
    const std::string copy = file + ".rescue";
    removeCopy(copy);
    std::error_code error;
    fs::copy_file(file, copy, error);
    if (error) {
        logError("SettingsStore: cannot copy %s to read what is left in it: %s", file.c_str(), error.message().c_str());
        return {};
    }
    if (fs::exists(file + "-wal")) fs::copy_file(file + "-wal", copy + "-wal", error);

    Rows rows;
    if (!readTable(copy, firstKeys, rows)) {
        mendHeader(copy);
        mendSchema(copy);
        if (!readTable(copy, firstKeys, rows)) {
            // The log may hold the broken first page: without it, the file's own.
            fs::remove(copy + "-wal", error);
            fs::remove(copy + "-shm", error);
            mendHeader(copy);
            mendSchema(copy);
            readTable(copy, firstKeys, rows);
        }
    }
    removeCopy(copy);

    std::vector<RescuedRow> out;
    for (const std::string& key : firstKeys) {
        const auto found = rows.byKey.find(key);
        if (found == rows.byKey.end()) continue;
        out.push_back({key, std::move(found->second)});
        rows.byKey.erase(found);
    }
    for (auto& [key, value] : rows.byKey) out.push_back({key, std::move(value)});
    return out;
}

}  // namespace engine
