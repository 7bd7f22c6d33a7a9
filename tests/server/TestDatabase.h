// A fresh, empty database for one test: a file in the test's folder, or a
// new database on the throwaway PostgreSQL cluster that CTest starts
// (postgres-cluster.sh), dropped again when the test ends. When that
// cluster is not running, making one fails the test and says why.
#pragma once

#include "server/Database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ebrin::server {

// How the parameter of a test on both stores is printed.
inline void PrintTo(Engine engine, std::ostream* out) { *out << (engine == Engine::Sqlite ? "SQLite" : "PostgreSQL"); }

}  // namespace ebrin::server

namespace ebrin::server::testing {

inline const char* engineName(Engine engine) { return engine == Engine::Sqlite ? "Sqlite" : "Postgres"; }

// Names the parameters of the tests that run on both stores.
struct EngineName {
    template <typename Info>
    std::string operator()(const Info& info) const {
        return engineName(info.param);
    }
};

inline const std::vector<Engine>& bothEngines() {
    static const std::vector<Engine> engines{Engine::Sqlite, Engine::Postgres};
    return engines;
}

// The folder of the cluster's socket.
inline std::string postgresSocketFolder() {
    std::ifstream state(EBRIN_TEST_POSTGRES_STATE);
    std::string folder;
    if (!(state >> folder) || !std::filesystem::exists(folder)) {
        throw std::runtime_error(
            "the test PostgreSQL cluster is not running: ctest starts it (test server.postgres.start), or run "
            "tests/server/postgres-cluster.sh start " EBRIN_TEST_POSTGRES_STATE);
    }
    return folder;
}

inline std::string postgresUrl(const std::string& database) {
    return "postgresql://ebrin@/" + database + "?host=" + postgresSocketFolder();
}

// Runs statements on the cluster's "postgres" database as its owner.
inline void postgresAdmin(const std::string& sql) {
    PGconn* connection = PQconnectdb(postgresUrl("postgres").c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot reach the test PostgreSQL cluster: " + message);
    }
    PGresult* result = PQexec(connection, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(connection);
    if (!ok) {
        throw std::runtime_error("PostgreSQL: " + message + " (" + sql + ")");
    }
}

class TestDatabase {
public:
    TestDatabase(Engine engine, const std::filesystem::path& folder, const std::string& name) : engine_(engine) {
        if (engine == Engine::Sqlite) {
            location_ = (folder / (name + ".db")).string();
            return;
        }
        std::random_device random;
        database_ = "ebrin_test_" + name + "_" + std::to_string(random()) + std::to_string(random());
        for (char& c : database_) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        try {
            postgresAdmin("CREATE DATABASE " + database_);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            throw;
        }
        location_ = postgresUrl(database_);
    }

    ~TestDatabase() {
        if (!database_.empty()) {
            try {
                postgresAdmin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }

    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Engine engine() const { return engine_; }
    const std::string& location() const { return location_; }

private:
    Engine engine_;
    std::string location_;
    std::string database_;
};

}  // namespace ebrin::server::testing
