// The PostgreSQL engine of the store, through libpq: a pool of connections
// that grows to as many as the request threads use at once. Transactions
// read committed data and lock the rows they change (statements ending in
// FOR UPDATE), so several servers on one database keep every rule. A
// connection that breaks (the database restarted) is dropped, and the next
// request opens a new one. Safe to use from every request thread at once.
#pragma once

#include "server/Database.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ebrin::server {

class PostgresConnection;

class PostgresDatabase : public Database {
public:
    // Connects once to check the URL; throws DatabaseError naming the URL
    // without its password.
    explicit PostgresDatabase(std::string url);
    ~PostgresDatabase() override;

    Engine engine() const override { return Engine::Postgres; }

    int schemaVersion(Connection& connection) override;
    void setSchemaVersion(Connection& connection, int version) override;

protected:
    void run(bool write, const std::function<void(Connection&)>& body) override;

private:
    std::unique_ptr<PostgresConnection> take();
    void giveBack(std::unique_ptr<PostgresConnection> connection);

    std::string url_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<PostgresConnection>> idle_;
};

// The URL with the password, if any, replaced by "***".
std::string redactPassword(const std::string& url);

// "?1 ... ?2" as PostgreSQL writes parameters ("$1 ... $2"), outside quoted
// text; count receives the highest parameter number.
std::string postgresParameters(const char* sql, int& count);

}  // namespace ebrin::server
