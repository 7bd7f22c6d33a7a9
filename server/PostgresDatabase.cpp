/*
 * Runs the store's SQL on PostgreSQL through libpq, using a pool of connections.
 * PostgresDatabase::run() takes a connection out of the pool, wraps the body in a transaction when
 * it writes, and gives the connection back unless it is broken. SQL is written with ?1-style
 * parameters; compile() rewrites them with postgresParameters() and prepares the statement on that
 * one connection. A PostgresStatement then collects bound values, executes on its first step() and
 * walks the rows of the result, which libpq holds in memory. The pool's mutex guards only the idle
 * list, as a connection in use belongs to a single run().
 */
#include "server/PostgresDatabase.h"

#include "server/Text.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace ebrin::server {

namespace {

// From PostgreSQL's catalogue (pg_type.dat); libpq has no header for them.
constexpr Oid kByteaOid = 17;

// Makes every schema change of the store wait for the others: servers that
// start together on an empty database create its tables once.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7140012018)";
// to_regclass gives NULL for a missing table, where selecting from it would raise an error and
// abort the transaction.
constexpr const char* kMetaExists = "SELECT to_regclass('meta') IS NOT NULL";
constexpr const char* kSchemaVersionGet = "SELECT value FROM meta WHERE key = 'schema_version'";
constexpr const char* kSchemaVersionPut =
    "INSERT INTO meta(key, value) VALUES('schema_version', ?1)"
    " ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// libpq ends its messages with a line break, which a log line must not.
std::string messageOf(const char* text) {
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

std::string errorOf(PGconn* connection) { return messageOf(PQerrorMessage(connection)); }

}  // namespace

// Owns one PGconn. It has no lock of its own: it relies on take() moving it out of the pool, so
// that one run() at a time uses it.
class PostgresConnection : public Connection {
public:
    PostgresConnection(const std::string& url, const std::string& name) {
        const char* keys[] = {"dbname", "application_name", "connect_timeout", nullptr};
        const char* values[] = {url.c_str(), "ebrin-server", "10", nullptr};
        // The final 1 lets libpq expand the URL given as dbname. Later keywords win over earlier
        // ones, so the application name and the 10-second connect timeout override any in the URL.
        connection_ = PQconnectdbParams(keys, values, 1);
        if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
            // The text is copied before PQfinish, which frees the buffer it lives in. The
            // destructor does not run when a constructor throws, so the handle has to be released
            // here.
            const std::string message = connection_ != nullptr ? errorOf(connection_) : "out of memory";
            PQfinish(connection_);
            connection_ = nullptr;
            throw DatabaseError("cannot open database " + name + ": " + message);
        }
        // Notices (an index that exists already) are for a console, not the server's log.
        PQsetNoticeProcessor(connection_, [](void*, const char*) {}, nullptr);
    }

    ~PostgresConnection() override {
        forgetStatements();
        PQfinish(connection_);
    }

    // A null result needs no check of its own: PQresultStatus reports it as a fatal error, and
    // PQclear accepts null.
    void exec(const char* sql) override {
        PGresult* result = PQexec(connection_, sql);
        const ExecStatusType status = PQresultStatus(result);
        PQclear(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            fail(sql);
        }
    }

    // Reports the state libpq last noticed, without asking the server; a connection lost while
    // idle shows up only after its next use.
    bool broken() const { return PQstatus(connection_) != CONNECTION_OK; }

    // Reads the connection's latest error, so it must be called before anything else is run on the
    // connection.
    [[noreturn]] void fail(const std::string& what) const {
        throw DatabaseError("database: " + errorOf(connection_) + " (" + what + ")");
    }

    PGconn* handle() const { return connection_; }

protected:
    std::unique_ptr<Statement> compile(const char* sql) override;

private:
    PGconn* connection_ = nullptr;
    // Numbers the prepared statements, "s1", "s2" and so on. Names need to be unique only within
    // one connection.
    int prepared_ = 0;
};

namespace {

// Parameters go as text (integers) or as counted binary bytes (text and
// blobs), so that no value is ever cut at a NUL or read back differently.
class PostgresStatement : public Statement {
public:
    // Every parameter starts as NULL, so one that is never bound is sent as NULL.
    PostgresStatement(PostgresConnection& connection, const char* sql, std::string name, int parameters)
        : connection_(connection), sql_(sql), name_(std::move(name)), values_(static_cast<std::size_t>(parameters)),
          formats_(static_cast<std::size_t>(parameters), 0), null_(static_cast<std::size_t>(parameters), true) {}

    ~PostgresStatement() override { PQclear(result_); }

    // Sent as text so that the server can read it as whichever integer type it inferred for the
    // parameter; binary would have to match that type's exact width.
    void bindInteger(int index, std::int64_t value) override { set(index, std::to_string(value), 0); }
    void bindText(int index, std::string_view text) override { set(index, std::string(text), 1); }
    void bindBlob(int index, std::string_view bytes) override { set(index, std::string(bytes), 1); }
    void bindNull(int index) override { slot(index), null_[static_cast<std::size_t>(index - 1)] = true; }

    // The first call executes, and each call moves one row on. With two rows it returns true,
    // true, false; a statement without rows returns false at once. The column getters are valid
    // only after a true.
    bool step() override {
        if (result_ == nullptr) {
            execute();
        }
        return ++row_ < PQntuples(result_);
    }

    bool isNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
    // A NULL column reads as 0, because libpq returns an empty string for it; isNull() tells the
    // two apart.
    std::int64_t integer(int column) const override {
        return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
    }
    std::string text(int column) const override {
        const char* value = PQgetvalue(result_, row_, column);
        const int length = PQgetlength(result_, row_, column);
        if (PQftype(result_, column) != kByteaOid) {
            return std::string(value, static_cast<std::size_t>(length));
        }
        // Text results show a BYTEA as "\x" and two hex digits a byte.
        std::string bytes;
        // Starts at 2 to skip the "\x". For "\x4142" the length is 6: i = 2 gives 0x41 and i = 4
        // gives 0x42, so the result is "AB".
        for (int i = 2; i + 1 < length; i += 2) {
            bytes += static_cast<char>(hexDigitValue(value[i]) * 16 + hexDigitValue(value[i + 1]));
        }
        return bytes;
    }
    int changes() const override { return changes_; }
    // Drops the bound values as well as the result, so everything has to be bound again before the
    // next step().
    void reset() override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        changes_ = 0;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            values_[i].clear();
            null_[i] = true;
            formats_[i] = 0;
        }
    }
    bool busy() const override { return result_ != nullptr; }

private:
    // Turns the 1-based number used in the SQL into a 0-based index, and throws for a number the
    // statement does not have.
    std::size_t slot(int index) const {
        if (index < 1 || static_cast<std::size_t>(index) > values_.size()) {
            throw std::logic_error("PostgresStatement::bind: no parameter " + std::to_string(index) + " in " + sql_);
        }
        return static_cast<std::size_t>(index - 1);
    }

    void set(int index, std::string value, int format) {
        const std::size_t i = slot(index);
        values_[i] = std::move(value);
        formats_[i] = format;
        null_[i] = false;
    }

    // The pointer array refers to the strings in values_, which must stay unchanged until the call
    // returns. libpq ignores the length of a text parameter and reads up to the NUL, which
    // std::string::data() provides. The last argument, 0, asks for results as text, the form
    // integer() and text() parse.
    void execute() {
        std::vector<const char*> values(values_.size());
        std::vector<int> lengths(values_.size());
        for (std::size_t i = 0; i < values_.size(); ++i) {
            values[i] = null_[i] ? nullptr : values_[i].data();
            lengths[i] = static_cast<int>(values_[i].size());
        }
        result_ = PQexecPrepared(connection_.handle(), name_.c_str(), static_cast<int>(values.size()), values.data(),
                                 lengths.data(), formats_.data(), 0);
        const ExecStatusType status = PQresultStatus(result_);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const std::string message = messageOf(PQresultErrorMessage(result_));
            PQclear(result_);
            // Back to null, so that busy() is false and the destructor does not clear the result
            // twice.
            result_ = nullptr;
            throw DatabaseError("database: " + message + " (" + sql_ + ")");
        }
        // PQcmdTuples gives an empty string for commands that have no row count, which becomes 0.
        changes_ = std::atoi(PQcmdTuples(result_));
    }

    // A reference, so the connection must outlive its statements.
    PostgresConnection& connection_;
    std::string sql_;
    std::string name_;
    std::vector<std::string> values_;
    std::vector<int> formats_;
    std::vector<bool> null_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    int changes_ = 0;
};

}  // namespace

std::unique_ptr<Statement> PostgresConnection::compile(const char* sql) {
    int parameters = 0;
    const std::string text = postgresParameters(sql, parameters);
    std::string name = "s" + std::to_string(++prepared_);
    // No parameter types are given, so the server infers them from the SQL. The statement exists
    // only on this connection, which is why it cannot be shared across the pool.
    PGresult* result = PQprepare(connection_, name.c_str(), text.c_str(), 0, nullptr);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK) {
        fail(sql);
    }
    return std::make_unique<PostgresStatement>(*this, sql, std::move(name), parameters);
}

// Turns ?1 into $1, keeping the numbers. count becomes the highest number, not the number of uses:
// "?2, ?1, ?2" gives 2. Text in single quotes is copied untouched, and a doubled quote inside it
// flips the flag twice, leaving it as it was. A ? without digits is copied too.
std::string postgresParameters(const char* sql, int& count) {
    std::string out;
    count = 0;
    bool quoted = false;
    for (const char* p = sql; *p != '\0'; ++p) {
        if (*p == '\'') {
            quoted = !quoted;
        }
        if (*p == '?' && !quoted) {
            int number = 0;
            const char* digits = p + 1;
            while (*digits >= '0' && *digits <= '9') {
                number = number * 10 + (*digits - '0');
                ++digits;
            }
            if (digits != p + 1) {
                count = std::max(count, number);
                out += '$';
                out.append(p + 1, digits);
                // Stops on the last digit, because the loop's ++p then moves past it.
                p = digits - 1;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

std::string redactPassword(const std::string& url) {
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) {
        return url;
    }
    const auto authorityEnd = url.find_first_of("/?", scheme + 3);
    // The last @ before the path ends the credentials, so a password may itself contain one.
    const auto at = url.rfind('@', authorityEnd);
    if (at == std::string::npos || at < scheme) {
        return url;
    }
    const auto colon = url.find(':', scheme + 3);
    std::string out = url;
    if (colon != std::string::npos && colon < at) {
        out.replace(colon + 1, at - colon - 1, "***");
    }
    // A password may also come as a query parameter.
    const auto parameter = out.find("password=");
    if (parameter != std::string::npos) {
        const auto end = out.find('&', parameter);
        out.replace(parameter + 9, end == std::string::npos ? std::string::npos : end - parameter - 9, "***");
    }
    return out;
}

// Connects at once, so an unreachable database throws here and not at the first query; the
// connection then becomes the pool's first. name_ is computed from the member, since the parameter
// has been moved from, so url_ must be declared before name_.
PostgresDatabase::PostgresDatabase(std::string url) : url_(std::move(url)), name_(redactPassword(url_)) {
    giveBack(std::make_unique<PostgresConnection>(url_, name_));
}

// Defined here because destroying the pooled connections needs the complete PostgresConnection
// type.
PostgresDatabase::~PostgresDatabase() = default;

// Reuses the connection returned last. A new one is opened after the lock is released, so a slow
// connect does not hold up other threads.
std::unique_ptr<PostgresConnection> PostgresDatabase::take() {
    {
        std::lock_guard<std::mutex> lock(poolMutex_);
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
    }
    return std::make_unique<PostgresConnection>(url_, name_);
}

// A broken connection is closed by going out of scope; a later take() opens another when the pool
// is empty.
void PostgresDatabase::giveBack(std::unique_ptr<PostgresConnection> connection) {
    if (connection->broken()) {
        return;
    }
    std::lock_guard<std::mutex> lock(poolMutex_);
    idle_.push_back(std::move(connection));
}

// Must run inside a write transaction: the lock lasts until the transaction ends, and without one
// it would be released right after its own statement. It is taken before the version is read, so
// that a second server waits and then sees the first one's tables. Returns 0 when there is no meta
// table or no version in it.
int PostgresDatabase::schemaVersion(Connection& connection) {
    connection.query(kSchemaLock).run();
    {
        auto exists = connection.query(kMetaExists);
        exists.step();
        // A boolean comes back in text form as "t" or "f".
        if (exists.text(0) != "t") {
            return 0;
        }
    }
    auto q = connection.query(kSchemaVersionGet);
    return q.step() ? std::atoi(q.text(0).c_str()) : 0;
}

void PostgresDatabase::setSchemaVersion(Connection& connection, int version) {
    connection.query(kSchemaVersionPut, Blob{std::to_string(version)}).run();
}

// A read runs without BEGIN, so each of its statements is a transaction of its own. When the body
// or COMMIT throws, a write is rolled back and the caller gets the original exception, even if
// ROLLBACK fails as well. The body must not keep the connection, which may serve another thread
// afterwards.
void PostgresDatabase::run(bool write, const std::function<void(Connection&)>& body) {
    std::unique_ptr<PostgresConnection> connection = take();
    try {
        if (write) {
            connection->exec("BEGIN");
        }
        body(*connection);
        if (write) {
            connection->exec("COMMIT");
        }
    } catch (...) {
        if (write && !connection->broken()) {
            try {
                connection->exec("ROLLBACK");
            } catch (const DatabaseError&) {
                connection.reset();  // in no state to be used again
            }
        }
        if (connection) {
            giveBack(std::move(connection));
        }
        throw;
    }
    giveBack(std::move(connection));
}

}  // namespace ebrin::server
