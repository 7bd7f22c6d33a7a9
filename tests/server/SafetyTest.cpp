/*
 * Looks at what a server leaves behind: whether a reader's secret shows up in its log or stored
 * data, whether a database opens only with the hash key it was made with, and whether the comment
 * query uses its index. The tests drive a server through the fixture and stop it before they
 * inspect the files, so nothing is still being written. Stored data is read twice, as values
 * through the engine's own library and as raw bytes from the test directory. The secret and key
 * tests run on both engines, the query plan test on SQLite alone.
 */
#include "ServerFixture.h"

#include "server/Queries.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace ebrin::server::testing {
namespace {

// Adds nothing to StoreFixture; it gives the suite a name of its own to be instantiated under at
// the end.
class ServerSafetyTest : public StoreFixture {};

// Binary mode keeps the bytes unchanged, which both the search for a secret and the comparison of
// key files need. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every text and blob value of every table, as SQLite reads the file.
std::string everySqliteValue(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    // Opened read-only, so a wrong path is an error and does not create an empty database in which
    // nothing would be found.
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The names are collected first because the same statement handle is used again for the
    // tables' rows.
    std::vector<std::string> tables;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    std::string all;
    for (const std::string& table : tables) {
        const std::string sql = "SELECT * FROM \"" + table + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // Numbers are converted to text by this call, and NULL or an empty blob gives a
                // null pointer. The size is asked for afterwards, so that it belongs to the
                // converted value.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
                if (bytes != nullptr) {
                    all.append(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
                    // The separator keeps two neighbouring values from forming a match that
                    // neither contains.
                    all += '\n';
                }
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return all;
}

// Every row of every table as PostgreSQL writes it out (blobs as hex).
std::string everyPostgresValue(const std::string& url) {
    PGconn* connection = PQconnectdb(url.c_str());
    EXPECT_EQ(PQstatus(connection), CONNECTION_OK) << PQerrorMessage(connection);
    std::string all;
    PGresult* tables = PQexec(connection, "SELECT tablename FROM pg_tables WHERE schemaname = 'public'");
    for (int t = 0; t < PQntuples(tables); ++t) {
        // The alias t stands for the whole row, so one cast turns all its columns into a single
        // text whatever the table looks like.
        const std::string sql = std::string("SELECT t::text FROM \"") + PQgetvalue(tables, t, 0) + "\" t";
        PGresult* rows = PQexec(connection, sql.c_str());
        for (int r = 0; r < PQntuples(rows); ++r) {
            all += PQgetvalue(rows, r, 0);
            all += '\n';
        }
        PQclear(rows);
    }
    PQclear(tables);
    PQfinish(connection);
    return all;
}

// The database is a file path for SQLite and a connection URL for PostgreSQL.
std::string everyStoredValue(Engine engine, const std::string& database) {
    return engine == Engine::Sqlite ? everySqliteValue(database) : everyPostgresValue(database);
}

// The secret travels in form bodies, in query strings and under an encoded parameter name. It is
// long and distinctive, so a match cannot be chance.
TEST_P(ServerSafetyTest, NoSecretIsStoredOrLoggedInTheClear) {
    const std::string secret = "5f08ecc11e9957bbaa7de9d4c49bd918";
    startServer();
    ASSERT_TRUE(start(secret).ok());
    ASSERT_TRUE(name(secret, "Mio").ok());
    const std::string id = say(secret, "hello").data().at("id");
    ASSERT_TRUE(abuse(secret, id).ok());
    ASSERT_TRUE(get("/api/lineup.php?project_id=36&language=en&secret=" + secret).ok());
    EXPECT_EQ(get("/api/webview/credit.php?project_id=36&language=en&secret=" + secret).status, 200);
    // %73 is the letter s, so this parameter is also called secret once decoded. A redaction that
    // compared only the raw text of the query would let the value into the log.
    EXPECT_EQ(get("/api/lineup.php?project_id=36&language=en&%73ecret=" + secret).status, 200);
    const auto lines = logSnapshot();
    stopServer();

    ASSERT_FALSE(lines.empty());
    // Shows that query strings do reach the log. Without it the test would also pass if no request
    // target were logged at all.
    bool sawRedacted = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find("hello"), std::string::npos) << "bodies are never logged: " << line;
        sawRedacted = sawRedacted || line.find("secret=[redacted]") != std::string::npos;
    }
    EXPECT_TRUE(sawRedacted);

    const std::string stored = everyStoredValue(engine(), settings.database);
    EXPECT_NE(stored.find("Mio"), std::string::npos) << "the scan reads the stored values";
    EXPECT_EQ(stored.find(secret), std::string::npos);
    // Raw bytes can hold what a query no longer returns, such as the remains of deleted rows or a
    // journal file.
    for (const auto& entry : std::filesystem::directory_iterator(dir())) {
        EXPECT_EQ(fileBytes(entry.path()).find(secret), std::string::npos) << entry.path();
    }
}

TEST_P(ServerSafetyTest, AKeyFileIsCreatedPrivateAndKeepsReadersKnown) {
    settings.keyFile = dir() / "hash.key";
    startServer();
    ASSERT_TRUE(start("reader").ok());
    struct stat info {};
    ASSERT_EQ(::stat(settings.keyFile.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string key = fileBytes(settings.keyFile);
    EXPECT_EQ(key.size(), 65u) << "32 bytes as hex and a line break";

    restartServer();
    EXPECT_EQ(start("reader").data().at("personal").at("first"), true);
    // The second start must read the existing key; a newly made one would no longer match the
    // stored readers.
    EXPECT_EQ(fileBytes(settings.keyFile), key);

    stopServer();
    // The temporary stream is closed at the end of this statement, so the new content is in the
    // file before the server reads it. A malformed key must stop the start, not be replaced by a
    // new one.
    std::ofstream(settings.keyFile, std::ios::trunc) << "not hex";
    EXPECT_THROW(startServer(), std::runtime_error);
}

TEST_P(ServerSafetyTest, ADatabaseIsNeverReadWithAnotherHashKey) {
    startServer();
    ASSERT_TRUE(start("reader").ok());
    stopServer();

    // A key file added later, another key file, or none where one was used:
    // each would take every reader for a newcomer.
    settings.keyFile = dir() / "new.key";
    EXPECT_THROW(startServer(), std::runtime_error);
    // Back to the configuration the database was made with, which must still open after the
    // refusal.
    settings.keyFile.clear();
    startServer();
    EXPECT_EQ(start("reader").data().at("personal").at("first"), true) << "the refused starts changed nothing";
    stopServer();

    // The same from the other side: this database is made with a key file, then tried with a
    // different one and with none.
    settings.database = newDatabase("with-key");
    settings.keyFile = dir() / "own.key";
    startServer();
    ASSERT_TRUE(start("reader").ok());
    stopServer();
    settings.keyFile = dir() / "new.key";
    // Caught by hand because the message matters too; any other runtime_error would satisfy
    // EXPECT_THROW.
    try {
        startServer();
        FAIL() << "opened with another key file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("was made with another secret hash key"), std::string::npos) << e.what();
    }
    settings.keyFile.clear();
    EXPECT_THROW(startServer(), std::runtime_error);
    settings.keyFile = dir() / "own.key";
    startServer();
    EXPECT_EQ(start("reader").data().at("personal").at("first"), true);
}

class ServerQueryPlanTest : public ServerFixture {};

TEST_F(ServerQueryPlanTest, AChaptersCommentsAreFoundThroughAnIndex) {
    // One start and stop is enough to create the tables and indexes; the query is only explained,
    // so no comments are needed.
    startServer();
    stopServer();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(settings.database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Explains the very text the server uses, so a change to that query is checked here as well.
    const std::string explain = std::string("EXPLAIN QUERY PLAN ") + sql::kChapterComments;
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, explain.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_bind_int64(statement, 1, 1);
    sqlite3_bind_int64(statement, 2, 1000);
    std::string plan;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        // Column 3 of a query plan row holds its readable description.
        plan += reinterpret_cast<const char*>(sqlite3_column_text(statement, 3));
        plan += "\n";
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // SEARCH goes straight to the chapter's entries, SCAN would read through the table, and a
    // temporary b-tree would mean a separate sorting step.
    EXPECT_NE(plan.find("SEARCH comments USING INDEX comments_visible (chapter=?)"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN comments"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << "the index gives the order too: " << plan;
}

// TEST_P tests run only once instantiated. The query plan suite uses TEST_F and needs no such
// line.
EBRIN_ON_BOTH_STORES(ServerSafetyTest);

}  // namespace
}  // namespace ebrin::server::testing
