/*
 * Keeps the readers, comments, reports, presents, lineup, credits and contact messages in one
 * database and enforces the rate limits on them. Listing methods run in a read() body; methods
 * that change something do their checks and their changes in one write() body, so a Refusal thrown
 * from a check leaves nothing half done. The constructor calls open(), which prepares the schema,
 * checks the project and the hash key, and sets hasher_. Calls made for a reader need that hasher,
 * because a reader's row is found by the hash of the secret.
 */
#include "server/Store.h"

#include "server/ClientAddress.h"
#include "server/Queries.h"
#include "server/Refusal.h"
#include "server/Schema.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <regex>
#include <stdexcept>

namespace ebrin::server {

namespace {

constexpr const char* kMetaGet = "SELECT value FROM meta WHERE key = ?1";
constexpr const char* kMetaPut = "INSERT INTO meta(key, value) VALUES(?1, ?2)";
// Hashed with the secret hash key and kept, so that a database is never read with another key.
constexpr const char* kKeyCheckText = "ebrin-server secret hash key check";

// A reader's row is locked before anything of theirs is checked or
// changed, so that two servers never both let the same reader past a limit
// or hand out the same present twice.
constexpr const char* kReaderByHash =
    "SELECT id, name, last_present_id FROM readers WHERE secret_hash = ?1 FOR UPDATE";
constexpr const char* kReaderIdByHash = "SELECT id FROM readers WHERE secret_hash = ?1 FOR UPDATE";
// Another server may register the same secret at the same moment: then
// nothing is inserted, and the row it made is read instead.
constexpr const char* kReaderInsert =
    "INSERT INTO readers(secret_hash, kind, language, version, starts, created_ms, seen_ms, client_id)"
    " VALUES(?1, ?2, ?3, ?4, 1, ?5, ?5, ?6) ON CONFLICT(secret_hash) DO NOTHING RETURNING id";
constexpr const char* kReaderSeen =
    "UPDATE readers SET kind = ?2, language = ?3, version = ?4, starts = starts + 1, seen_ms = ?5 WHERE id = ?1";
constexpr const char* kReaderPresents = "UPDATE readers SET last_present_id = ?2 WHERE id = ?1";
constexpr const char* kReaderName = "UPDATE readers SET name = ?2 WHERE id = ?1";
// checkRate() reads these columns by position: count, oldest, newest. The other rate queries keep
// the same order.
constexpr const char* kRegistrationRate =
    "SELECT COUNT(*), MIN(created_ms), MAX(created_ms) FROM readers WHERE client_id = ?1 AND created_ms > ?2";

// The client's row, made or touched, is the lock of that address: it is
// taken before the reader's.
constexpr const char* kClientUpsert =
    "INSERT INTO clients(address_hash, seen_ms) VALUES(?1, ?2)"
    " ON CONFLICT(address_hash) DO UPDATE SET seen_ms = excluded.seen_ms RETURNING id";

// Ascending ids matter: start() takes the last row as the highest present handed out.
constexpr const char* kPresentsAfter = "SELECT id, point, note FROM presents WHERE id > ?1 ORDER BY id";
constexpr const char* kPresentInsert = "INSERT INTO presents(point, note, created_ms) VALUES(?1, ?2, ?3) RETURNING id";
constexpr const char* kPresentDelete = "DELETE FROM presents WHERE id = ?1";

constexpr const char* kCommentRate =
    "SELECT COUNT(*), MIN(created_ms), MAX(created_ms) FROM comments WHERE reader_id = ?1 AND created_ms > ?2";
constexpr const char* kClientCommentRate =
    "SELECT COUNT(*), MIN(created_ms), MAX(created_ms) FROM comments WHERE client_id = ?1 AND created_ms > ?2";
constexpr const char* kCommentInsert =
    "INSERT INTO comments(chapter, scenario_id, language, body, reader_id, created_ms, client_id)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id";
constexpr const char* kCommentExists = "SELECT 1 FROM comments WHERE id = ?1";
constexpr const char* kCommentDelete = "DELETE FROM comments WHERE id = ?1";
// Clears the counter only; restoreComment() also deletes the report rows, so that the two agree.
constexpr const char* kCommentRestore = "UPDATE comments SET hidden = 0, reports = 0 WHERE id = ?1";
constexpr const char* kCommentReports = "DELETE FROM reports WHERE comment_id = ?1";
// The right-hand sides see the row as it was, so reports + 1 is the new count. With a limit of 3,
// the third report finds reports = 2, and 2 + 1 >= 3 hides the comment. A limit of 0 never hides
// one, and a comment already hidden stays so.
constexpr const char* kCommentReported =
    "UPDATE comments SET reports = reports + 1,"
    " hidden = CASE WHEN ?2 > 0 AND reports + 1 >= ?2 THEN 1 ELSE hidden END WHERE id = ?1";
// A NULL ?1 lists every chapter; the CAST gives PostgreSQL a type for a parameter that may be
// NULL. ?2 = 0 lists visible and hidden comments alike.
constexpr const char* kCommentsAdmin =
    "SELECT id, chapter, scenario_id, language, body, created_ms, reports, hidden FROM comments"
    " WHERE (CAST(?1 AS BIGINT) IS NULL OR chapter = ?1) AND (?2 = 0 OR hidden = 1) ORDER BY id DESC LIMIT ?3";

constexpr const char* kReportExists = "SELECT 1 FROM reports WHERE comment_id = ?1 AND reader_id = ?2";
constexpr const char* kReportRate =
    "SELECT COUNT(*), MIN(created_ms), MAX(created_ms) FROM reports WHERE reader_id = ?1 AND created_ms > ?2";
constexpr const char* kReportInsert =
    "INSERT INTO reports(comment_id, reader_id, chapter, scenario_id, created_ms) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kReportsList =
    "SELECT r.comment_id, x.secret_hash, r.chapter, r.scenario_id, r.created_ms"
    " FROM reports r JOIN readers x ON x.id = r.reader_id"
    " WHERE (CAST(?1 AS BIGINT) IS NULL OR r.comment_id = ?1) ORDER BY r.created_ms, r.comment_id";

constexpr const char* kLineupList =
    "SELECT id, title, icon, store, badge, star, count, soon FROM lineup ORDER BY id";
constexpr const char* kLineupInsert =
    "INSERT INTO lineup(title, icon, store, badge, star, count, soon) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) RETURNING id";
constexpr const char* kLineupDelete = "DELETE FROM lineup WHERE id = ?1";

constexpr const char* kCreditsIn = "SELECT id, language, role, names FROM credits WHERE language = ?1 ORDER BY id";
constexpr const char* kCreditsAll = "SELECT id, language, role, names FROM credits ORDER BY language, id";
constexpr const char* kCreditInsert = "INSERT INTO credits(language, role, names) VALUES(?1, ?2, ?3) RETURNING id";
constexpr const char* kCreditDelete = "DELETE FROM credits WHERE id = ?1";

// The contact limit is one for the whole server: the project's row is its lock.
constexpr const char* kContactLock = "SELECT 1 FROM meta WHERE key = 'project_id' FOR UPDATE";
// The fixed 0 fills the place of the newest time. contact() passes an interval of 0, so
// checkRate() never compares it.
constexpr const char* kContactRate = "SELECT COUNT(*), MIN(created_ms), 0 FROM contacts WHERE created_ms > ?1";
constexpr const char* kContactInsert =
    "INSERT INTO contacts(language, email, message, created_ms) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* kContactList =
    "SELECT id, language, email, message, created_ms FROM contacts ORDER BY id DESC LIMIT ?1";

constexpr std::int64_t kHourMs = 3600 * 1000;

// Rounds up, so that a client which waits this long is not early: 1001 ms gives 2 seconds. Zero
// and negative times give 1.
int secondsUntil(std::int64_t ms) { return static_cast<int>(std::max<std::int64_t>(1, (ms + 999) / 1000)); }

// Refuses when the last action is closer than the interval, or when the
// rolling hour already holds perHour of them. The query returns the count,
// the oldest and the newest time after ?2 (the window's start).
void checkRate(Query query, std::int64_t now, std::int64_t intervalMs, int perHour, const char* what) {
    if (intervalMs <= 0 && perHour <= 0) {
        return;
    }
    query.step();
    const std::int64_t count = query.integer(0);
    // Without rows MIN and MAX are NULL and would read as time 0, so the count is looked at first.
    if (count == 0) {
        return;
    }
    const std::int64_t oldest = query.integer(1);
    const std::int64_t newest = query.integer(2);
    // With an interval of 5000 ms and the last action 3200 ms ago, 1800 ms remain and the answer
    // says 2 seconds.
    if (intervalMs > 0 && now - newest < intervalMs) {
        throw Refusal(429, std::string("too many ") + what + ": wait a moment", secondsUntil(newest + intervalMs - now));
    }
    // Room appears when the oldest counted action is an hour old, so the wait is measured from
    // that one and not from the newest.
    if (perHour > 0 && count >= perHour) {
        throw Refusal(429, std::string("too many ") + what + " this hour", secondsUntil(oldest + kHourMs - now));
    }
}

// A missing key gives nullopt, which open() must tell from a stored empty value.
std::optional<std::string> metaValue(Connection& c, const char* key) {
    auto q = c.query(kMetaGet, key);
    if (!q.step()) {
        return std::nullopt;
    }
    return q.text(0);
}

// Reaches back at least as far as the interval. With an interval of two hours, a window of one
// hour would miss an action made 90 minutes ago.
std::int64_t windowStart(std::int64_t now, std::int64_t intervalMs) { return now - std::max(kHourMs, intervalMs); }

// Reads the columns by position, in the order of kCommentsAdmin; the two have to change together.
Comment commentAt(const Query& q) {
    Comment c;
    c.id = q.integer(0);
    c.chapter = q.integer(1);
    c.scenarioId = q.integer(2);
    c.language = q.text(3);
    c.body = q.text(4);
    c.createdMs = q.integer(5);
    c.reports = static_cast<int>(q.integer(6));
    c.hidden = q.integer(7) != 0;
    return c;
}

// Expects id, language, role and names, as both credit queries select them.
std::vector<Credit> creditsOf(Query q) {
    std::vector<Credit> out;
    while (q.step()) {
        out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3)});
    }
    return out;
}

// The id of the row that an INSERT ... RETURNING id made.
std::int64_t inserted(Query q) {
    // An insert that may do nothing, such as kReaderInsert, must not come through here: no row is
    // an error in this function.
    if (!q.step()) {
        throw DatabaseError("database: an insert returned no id");
    }
    return q.integer(0);
}

std::int64_t insertPresent(Connection& c, std::int64_t now, const Present& present) {
    return inserted(c.query(kPresentInsert, present.point, present.note, now));
}

std::int64_t insertLineup(Connection& c, const LineupEntry& e) {
    return inserted(c.query(kLineupInsert, e.title, e.icon, e.store, e.badge, e.star, e.count, e.soon));
}

std::int64_t insertCredit(Connection& c, const Credit& credit) {
    return inserted(c.query(kCreditInsert, credit.language, credit.role, credit.names));
}

// Runs inside the caller's transaction, so the data goes in completely or not at all.
void addAll(Connection& c, const SeedData& data, std::int64_t now) {
    for (const Present& present : data.presents) {
        insertPresent(c, now, present);
    }
    for (const LineupEntry& entry : data.lineup) {
        insertLineup(c, entry);
    }
    for (const CommentDraft& d : data.comments) {
        // Seeded comments have no reader and no client, so they count towards nobody's limit.
        c.query(kCommentInsert, d.chapter, d.scenarioId, d.language, d.body, nullptr, now, nullptr).run();
    }
    for (const Credit& credit : data.credits) {
        insertCredit(c, credit);
    }
}

}  // namespace

// options_ has to be initialised before database_, which is opened from it.
Store::Store(Options options) : options_(std::move(options)), database_(openDatabase(options_.database)) { open(); }

Store::~Store() = default;

std::int64_t Store::nowMs() const {
    if (options_.clock) {
        return options_.clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// All the checks and first-time writes share one write transaction. A wrong project or key
// therefore undoes the schema upgrade and the seeding as well, and leaves the database as it was
// found.
void Store::open() {
    Database& database = *database_;
    const std::string key = database.write([&](Connection& c) {
        const int schema = database.schemaVersion(c);
        if (schema > latestSchemaVersion()) {
            throw std::runtime_error("database " + database.name() + " was made by a newer ebrin-server (schema " +
                                     std::to_string(schema) + ")");
        }
        upgradeSchema(database, c, schema);
        // schema still holds the version found before the upgrade, so 0 means the database was
        // empty until now. Seeding happens in this branch alone.
        if (schema == 0) {
            c.query(kMetaPut, "project_id", Blob{options_.projectId}).run();
            if (options_.seed) {
                addAll(c, options_.seed(), nowMs());
            }
        }
        // Checked after the insert above, so that new and old databases pass the same test.
        const std::string owner = metaValue(c, "project_id").value_or("(none)");
        if (owner != options_.projectId) {
            throw std::runtime_error("database " + database.name() + " belongs to project " + owner +
                                     ", not " + options_.projectId);
        }
        std::string key;
        // A configured key file wins over a key kept in the database. Without a file the stored
        // key is used, and a new one is generated and stored only when there is none.
        if (!options_.keyFile.empty()) {
            key = SecretHasher::loadOrCreateKeyFile(options_.keyFile);
        } else if (auto stored = metaValue(c, "secret_hash_key")) {
            key = std::move(*stored);
        } else {
            key = SecretHasher::generateKey();
            c.query(kMetaPut, "secret_hash_key", Blob{key}).run();
        }
        // Readers are found by the hash of their secret: under another key
        // every one of them would be taken for a newcomer, their names and
        // the presents already handed out forgotten.
        const std::string check = SecretHasher(key).hash(kKeyCheckText);
        // Comparing the hash of a fixed text shows whether the key is the same without keeping a
        // file's key in the database. A database that has no such hash yet is given one made with
        // the current key.
        if (const auto known = metaValue(c, "secret_hash_check")) {
            if (*known != check) {
                throw std::runtime_error(
                    "database " + database.name() + " was made with another secret hash key (" +
                    (options_.keyFile.empty() ? std::string("name the key file it was made with")
                                              : "key file " + options_.keyFile.string() +
                                                    " is not its own, or it was made without one") +
                    ")");
            }
        } else {
            c.query(kMetaPut, "secret_hash_check", Blob{check}).run();
        }
        return key;
    });
    // Set only once the transaction has been committed; the calls that hash a secret or an address
    // depend on it.
    hasher_.emplace(key);
}

// Finds the reader and, on an engine with row locks, holds the row until the transaction ends. It
// belongs in a write() body, before the reader's rate is counted. An unknown secret ends the call
// with a 403.
std::int64_t Store::readerId(Connection& c, const std::string& secret) {
    const std::string hash = hasher_->hash(secret);
    auto q = c.query(kReaderIdByHash, Blob{hash});
    if (!q.step()) {
        throw Refusal(403, "unknown reader: start the app first");
    }
    return q.integer(0);
}

// An empty address gives no id, and the callers then skip the limit per address. kClientUpsert
// updates an existing row instead of doing nothing, so RETURNING yields an id for old and new
// clients alike.
std::optional<std::int64_t> Store::clientId(Connection& c, const std::string& client, std::int64_t now) {
    if (client.empty()) {
        return std::nullopt;
    }
    // The "client " prefix keeps an address from hashing like a secret with the same text. Only
    // the first 16 bytes of the hash are stored.
    const std::string hash = hasher_->hash("client " + addressGroup(client)).substr(0, 16);
    return inserted(c.query(kClientUpsert, Blob{hash}, now));
}

// Registers a new reader or records another start of a known one, then hands out the presents not
// yet given. The secret is hashed and the time is read before the transaction, which keeps the
// time under the write lock shorter.
StartAnswer Store::start(const StartRequest& request) {
    const std::string hash = hasher_->hash(request.secret);
    const std::int64_t now = nowMs();
    const Limits& limits = options_.limits;
    return database_->write([&](Connection& c) {
        StartAnswer answer;
        std::int64_t id = 0;
        std::int64_t lastPresent = 0;
        // Looks the reader up, with the row locked, and fills id, the name and lastPresent. It is
        // called again when the insert finds that another server was faster.
        auto known = [&] {
            auto reader = c.query(kReaderByHash, Blob{hash});
            if (!reader.step()) {
                return false;
            }
            id = reader.integer(0);
            answer.name = reader.text(1);
            lastPresent = reader.integer(2);
            return true;
        };
        answer.first = known();
        if (!answer.first) {
            // Only newcomers are counted against their address; a reader already on record can
            // start the app as often as they like.
            const auto client = clientId(c, request.client, now);
            if (client) {
                checkRate(c.query(kRegistrationRate, *client, now - kHourMs), now, 0,
                          limits.registrationsPerHourPerClient, "new readers from this address");
            }
            auto insert = c.query(kReaderInsert, Blob{hash}, request.kind, request.language, request.version, now,
                                  client);
            // No returned row means the secret was registered in the meantime, so the existing row
            // is read and treated as a known reader.
            if (insert.step()) {
                id = insert.integer(0);
            } else {
                answer.first = known();
            }
        }
        // A row inserted just now already has starts = 1 and the current details, so only a row
        // that existed before is updated.
        if (answer.first) {
            c.query(kReaderSeen, id, request.kind, request.language, request.version, now).run();
        }
        // Leaves before the presents are read: last_present_id stays as it was, and they are still
        // there for the updated app.
        if (request.mustUpdate) {
            return answer;
        }
        // The server remembers what it handed out, so an answer replayed
        // with an older "present_id" does not pay the same present twice.
        auto presents = c.query(kPresentsAfter, std::max(request.presentId, lastPresent));
        while (presents.step()) {
            answer.presents.push_back({presents.integer(0), presents.integer(1), presents.text(2)});
        }
        // With presents 1 to 8, a request that names 4 and a stored 6, the search starts after 6:
        // 7 and 8 are handed out and 8 is stored. The same request sent again starts after 8 and
        // gets nothing.
        if (!answer.presents.empty()) {
            c.query(kReaderPresents, id, answer.presents.back().id).run();
        }
        return answer;
    });
}

void Store::setName(const std::string& secret, const std::string& name) {
    database_->write([&](Connection& c) { c.query(kReaderName, readerId(c, secret), name).run(); });
}

std::vector<Comment> Store::chapterComments(std::int64_t chapter) {
    // 0 stands for no limit, but LIMIT 0 would return no rows, so the largest number takes its
    // place.
    const std::int64_t limit = options_.limits.commentListLimit > 0 ? options_.limits.commentListLimit
                                                                     : std::numeric_limits<std::int64_t>::max();
    return database_->read([&](Connection& c) {
        std::vector<Comment> out;
        auto q = c.query(sql::kChapterComments, chapter, limit);
        while (q.step()) {
            Comment comment;
            comment.id = q.integer(0);
            // The query does not return the chapter, which is the same for all its rows.
            comment.chapter = chapter;
            comment.scenarioId = q.integer(1);
            comment.language = q.text(2);
            comment.body = q.text(3);
            out.push_back(std::move(comment));
        }
        // For the limit to keep the newest comments the query has to list them newest first;
        // turning the list round puts the oldest at the front.
        std::reverse(out.begin(), out.end());
        return out;
    });
}

// The client's row comes first, then the reader's, then the counting, then the insert. Counting
// before the locks would let two servers see the same free place and both use it. A refusal also
// rolls back the touch of the client's row.
std::int64_t Store::say(const std::string& secret, const CommentDraft& draft, const std::string& client) {
    const std::int64_t now = nowMs();
    const Limits& limits = options_.limits;
    return database_->write([&](Connection& c) {
        const auto from = clientId(c, client, now);
        const std::int64_t reader = readerId(c, secret);
        checkRate(c.query(kCommentRate, reader, windowStart(now, limits.commentIntervalMs)), now,
                  limits.commentIntervalMs, limits.commentsPerHour, "comments");
        // Comes on top of the reader's own limit, so many readers on one address still share a
        // total. It has no interval, only the hourly count.
        if (from) {
            checkRate(c.query(kClientCommentRate, *from, now - kHourMs), now, 0, limits.commentsPerHourPerClient,
                      "comments from this address");
        }
        return inserted(c.query(kCommentInsert, draft.chapter, draft.scenarioId, draft.language, draft.body, reader,
                                now, from));
    });
}

// Returns true when the report was counted and false when this reader had reported the comment
// before. One reader therefore counts once towards reportsToHide.
bool Store::report(const std::string& secret, std::int64_t commentId, std::int64_t chapter, std::int64_t scenarioId) {
    const std::int64_t now = nowMs();
    const Limits& limits = options_.limits;
    return database_->write([&](Connection& c) {
        const std::int64_t reader = readerId(c, secret);
        if (!c.query(kCommentExists, commentId).step()) {
            throw Refusal(404, "no such comment");
        }
        // Looked at before the rate, so repeating a report gets a plain false and not a 429.
        if (c.query(kReportExists, commentId, reader).step()) {
            return false;
        }
        checkRate(c.query(kReportRate, reader, windowStart(now, limits.reportIntervalMs)), now,
                  limits.reportIntervalMs, limits.reportsPerHour, "reports");
        c.query(kReportInsert, commentId, reader, chapter, scenarioId, now).run();
        // The counter changes in the same transaction as the report row, so neither is saved
        // without the other.
        c.query(kCommentReported, commentId, limits.reportsToHide).run();
        return true;
    });
}

std::vector<LineupEntry> Store::lineup() {
    return database_->read([&](Connection& c) {
        std::vector<LineupEntry> out;
        auto q = c.query(kLineupList);
        while (q.step()) {
            LineupEntry e;
            e.id = q.integer(0);
            e.title = q.text(1);
            e.icon = q.text(2);
            e.store = q.text(3);
            e.badge = static_cast<int>(q.integer(4));
            e.star = static_cast<int>(q.integer(5));
            e.count = static_cast<int>(q.integer(6));
            e.soon = q.integer(7) != 0;
            out.push_back(std::move(e));
        }
        return out;
    });
}

std::vector<Credit> Store::credits(const std::string& language) {
    return database_->read([&](Connection& c) {
        auto found = creditsOf(c.query(kCreditsIn, language));
        // A language without credits falls back to English. When English itself was asked for, the
        // empty list is returned without a second query.
        return found.empty() && language != "en" ? creditsOf(c.query(kCreditsIn, "en")) : found;
    });
}

void Store::contact(const std::string& language, const std::string& email, const std::string& message) {
    const std::int64_t now = nowMs();
    database_->write([&](Connection& c) {
        // Taken before the count, so that two servers cannot both find the last free place of the
        // hour. No reader is looked up here, as the sender need not be one.
        c.query(kContactLock).run();
        checkRate(c.query(kContactRate, now - kHourMs), now, 0, options_.limits.contactMessagesPerHour, "messages");
        c.query(kContactInsert, language, email, message, now).run();
    });
}

void Store::add(const SeedData& data) {
    const std::int64_t now = nowMs();
    database_->write([&](Connection& c) { addAll(c, data, now); });
}

std::int64_t Store::addPresent(std::int64_t point, const std::string& note) {
    const std::int64_t now = nowMs();
    // The 0 only fills the id field; insertPresent() ignores it and returns the id the database
    // gave.
    return database_->write([&](Connection& c) { return insertPresent(c, now, {0, point, note}); });
}

std::vector<Present> Store::presents() {
    return database_->read([&](Connection& c) {
        std::vector<Present> out;
        // Lists the presents with an id above 0, through the same query that start() uses for the
        // ones still to give.
        auto q = c.query(kPresentsAfter, std::int64_t{0});
        while (q.step()) {
            out.push_back({q.integer(0), q.integer(1), q.text(2)});
        }
        return out;
    });
}

namespace {

// Runs a statement whose one parameter is an id and tells whether a row was touched; an unknown id
// gives false, not an error. The count is read after run(), since it is set when the statement
// finishes.
bool changedOne(Database& database, const char* sql, std::int64_t id) {
    return database.write([&](Connection& c) {
        auto q = c.query(sql, id);
        q.run();
        return q.changes() > 0;
    });
}

}  // namespace

bool Store::deletePresent(std::int64_t id) { return changedOne(*database_, kPresentDelete, id); }

std::int64_t Store::addLineup(const LineupEntry& entry) {
    return database_->write([&](Connection& c) { return insertLineup(c, entry); });
}

bool Store::deleteLineup(std::int64_t id) { return changedOne(*database_, kLineupDelete, id); }

std::vector<Comment> Store::comments(const CommentFilter& filter) {
    return database_->read([&](Connection& c) {
        std::vector<Comment> out;
        auto q = c.query(kCommentsAdmin, filter.chapter, filter.hiddenOnly, filter.limit);
        while (q.step()) {
            out.push_back(commentAt(q));
        }
        return out;
    });
}

bool Store::deleteComment(std::int64_t id) { return changedOne(*database_, kCommentDelete, id); }

// Makes a comment visible again and lets reporting start afresh. With the old report rows gone,
// the same readers may report it once more, and the count towards hiding it begins at 0. An
// unknown id returns false before any report is touched.
bool Store::restoreComment(std::int64_t id) {
    return database_->write([&](Connection& c) {
        auto restored = c.query(kCommentRestore, id);
        restored.run();
        if (restored.changes() == 0) {
            return false;
        }
        c.query(kCommentReports, id).run();
        return true;
    });
}

std::vector<Report> Store::reports(std::optional<std::int64_t> commentId) {
    return database_->read([&](Connection& c) {
        std::vector<Report> out;
        auto q = c.query(kReportsList, commentId);
        while (q.step()) {
            // 12 hex digits are the first 6 bytes of the hash: enough to see which reports come
            // from one reader, without listing the whole value.
            out.push_back({q.integer(0), toHex(q.text(1)).substr(0, 12), q.integer(2), q.integer(3), q.integer(4)});
        }
        return out;
    });
}

std::int64_t Store::addCredit(const Credit& credit) {
    return database_->write([&](Connection& c) { return insertCredit(c, credit); });
}

std::vector<Credit> Store::allCredits() {
    return database_->read([&](Connection& c) { return creditsOf(c.query(kCreditsAll)); });
}

bool Store::deleteCredit(std::int64_t id) { return changedOne(*database_, kCreditDelete, id); }

std::vector<ContactMessage> Store::contactMessages(int limit) {
    return database_->read([&](Connection& c) {
        std::vector<ContactMessage> out;
        auto q = c.query(kContactList, limit);
        while (q.step()) {
            out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.integer(4)});
        }
        return out;
    });
}

// Copies the tables into an empty database, row by row, and returns each table's name with its
// number of rows. The target's transaction lies inside the source's, so an error on the way rolls
// the target back to empty.
std::vector<std::pair<std::string, int>> Store::copyTo(const std::string& location) {
    if (location == options_.database) {
        throw std::runtime_error("a database cannot be copied into itself");
    }
    std::unique_ptr<Database> target = openDatabase(location);
    std::vector<std::pair<std::string, int>> copied;
    // The source's write lock keeps what is read consistent, table with table.
    database_->write([&](Connection& from) {
        target->write([&](Connection& to) {
            // Version 0 is the sign of a database without a schema; anything else is refused, so
            // that existing rows are not mixed with copied ones.
            if (target->schemaVersion(to) != 0) {
                throw std::runtime_error("database " + target->name() + " is not empty: copy into a new one");
            }
            // Only the schema is made. The target does not go through Store::open(), so no seed
            // data gets in before the copied rows.
            upgradeSchema(*target, to, 0);
            for (const TableCopy& table : tableCopies()) {
                int rows = 0;
                auto select = from.query(table.select.c_str());
                while (select.step()) {
                    auto insert = to.query(table.insert.c_str());
                    for (std::size_t i = 0; i < table.columns.size(); ++i) {
                        // Result columns count from 0 and parameters from 1, hence the + 1 below.
                        // The select, the insert and table.columns must list the columns in one
                        // order.
                        const int column = static_cast<int>(i);
                        // Tested first because integer() and text() would turn a NULL into 0 or an
                        // empty string, and a comment without a reader would then point to reader
                        // 0.
                        if (select.isNull(column)) {
                            insert.bind(column + 1, nullptr);
                            continue;
                        }
                        switch (table.columns[i]) {
                            case TableCopy::Column::Integer: insert.bind(column + 1, select.integer(column)); break;
                            case TableCopy::Column::Text: insert.bind(column + 1, select.text(column)); break;
                            // text() returns the raw bytes of either kind, so the Blob wrapper is
                            // what keeps a hash from being bound as text.
                            case TableCopy::Column::Blob: insert.bind(column + 1, Blob{select.text(column)}); break;
                        }
                    }
                    insert.run();
                    ++rows;
                }
                copied.emplace_back(table.name, rows);
            }
            renumberAfterCopy(*target, to);
        });
    });
    return copied;
}

// Accepts one to four numbers of up to nine digits, such as "2" or "1.10.3", but not "1." or "v1".
// Nine digits fit a long long, so versionLess() can convert such a text without overflow.
bool isVersion(const std::string& text) {
    static const std::regex pattern("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}");
    return std::regex_match(text, pattern);
}

// Compares number by number, not as text: "1.9" is less than "1.10" because 9 < 10. Texts should
// have passed isVersion() first, as std::stoll throws on a part that does not start with a number.
bool versionLess(const std::string& a, const std::string& b) {
    auto parts = [](const std::string& v) {
        std::vector<long long> out;
        std::size_t start = 0;
        while (start <= v.size()) {
            const auto dot = v.find('.', start);
            const std::string part = v.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            out.push_back(part.empty() ? 0 : std::stoll(part));
            if (dot == std::string::npos) {
                break;
            }
            start = dot + 1;
        }
        // A shorter vector sorts before a longer one with the same start, so without this "1"
        // would be less than "1.0". With the closing zeros gone both are {1}, and neither is less.
        while (!out.empty() && out.back() == 0) {
            out.pop_back();
        }
        return out;
    };
    return parts(a) < parts(b);
}

}  // namespace ebrin::server
