/*
 * Caches compiled statements per connection and picks the engine from the form of the location
 * string.
 */
#include "server/Database.h"

#include "server/PostgresDatabase.h"
#include "server/SqliteDatabase.h"

namespace ebrin::server {

Statement& Connection::prepare(const char* sql) {
    const auto it = statements_.find(sql);
    if (it != statements_.end()) {
        // A cached statement has one cursor and one set of bindings, so nested use of the same SQL
        // would disturb the outer loop.
        if (it->second->busy()) {
            throw std::logic_error(std::string("Connection::query: statement used twice at once: ") + sql);
        }
        return *it->second;
    }
    return *statements_.emplace(sql, compile(sql)).first->second;
}

bool isPostgresUrl(const std::string& location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Database> openDatabase(const std::string& location) {
    if (isPostgresUrl(location)) {
        return std::make_unique<PostgresDatabase>(location);
    }
    return std::make_unique<SqliteDatabase>(location);
}

}  // namespace ebrin::server
