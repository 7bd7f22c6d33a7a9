#include "server/Store.h"

#include "server/Queries.h"
#include "server/Refusal.h"

#include <algorithm>
#include <chrono>
#include <regex>
#include <stdexcept>

namespace ebrin::server {

namespace {

constexpr int kSchemaVersion = 1;

// AUTOINCREMENT keeps ids from being reused: a report names a comment, and
// a reader's "last present received" names a present, long after either
// may have been deleted.
constexpr const char* kSchema = R"sql(
CREATE TABLE meta(
  key TEXT PRIMARY KEY,
  value BLOB NOT NULL
) WITHOUT ROWID;

CREATE TABLE readers(
  id INTEGER PRIMARY KEY,
  secret_hash BLOB NOT NULL UNIQUE,
  name TEXT NOT NULL DEFAULT '',
  kind TEXT NOT NULL DEFAULT '',
  language TEXT NOT NULL DEFAULT '',
  version TEXT NOT NULL DEFAULT '',
  last_present_id INTEGER NOT NULL DEFAULT 0,
  starts INTEGER NOT NULL DEFAULT 0,
  created_ms INTEGER NOT NULL,
  seen_ms INTEGER NOT NULL
);

CREATE TABLE comments(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  chapter INTEGER NOT NULL,
  scenario_id INTEGER NOT NULL,
  language TEXT NOT NULL,
  body TEXT NOT NULL,
  reader_id INTEGER REFERENCES readers(id),
  created_ms INTEGER NOT NULL,
  reports INTEGER NOT NULL DEFAULT 0,
  hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX comments_visible ON comments(chapter, id) WHERE hidden = 0;
CREATE INDEX comments_by_reader ON comments(reader_id, created_ms);

CREATE TABLE reports(
  comment_id INTEGER NOT NULL REFERENCES comments(id) ON DELETE CASCADE,
  reader_id INTEGER NOT NULL REFERENCES readers(id),
  chapter INTEGER NOT NULL,
  scenario_id INTEGER NOT NULL,
  created_ms INTEGER NOT NULL,
  PRIMARY KEY(comment_id, reader_id)
) WITHOUT ROWID;
CREATE INDEX reports_by_reader ON reports(reader_id, created_ms);

CREATE TABLE presents(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  point INTEGER NOT NULL,
  note TEXT NOT NULL DEFAULT '',
  created_ms INTEGER NOT NULL
);
-- The reader's "last present received" starts at 1, so presents start at 2.
INSERT INTO sqlite_sequence(name, seq) VALUES('presents', 1);

CREATE TABLE lineup(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  title TEXT NOT NULL DEFAULT '',
  icon TEXT NOT NULL,
  store TEXT NOT NULL,
  badge INTEGER NOT NULL DEFAULT 0,
  star INTEGER NOT NULL DEFAULT 0,
  count INTEGER NOT NULL DEFAULT 0,
  soon INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE credits(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  language TEXT NOT NULL,
  role TEXT NOT NULL,
  names TEXT NOT NULL
);
CREATE INDEX credits_by_language ON credits(language, id);

CREATE TABLE contacts(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  language TEXT NOT NULL,
  email TEXT NOT NULL,
  message TEXT NOT NULL,
  created_ms INTEGER NOT NULL
);
CREATE INDEX contacts_by_time ON contacts(created_ms);

PRAGMA user_version = 1;
)sql";

constexpr const char* kUserVersion = "PRAGMA user_version";
constexpr const char* kMetaGet = "SELECT value FROM meta WHERE key = ?1";
constexpr const char* kMetaPut = "INSERT INTO meta(key, value) VALUES(?1, ?2)";
// Hashed with the secret hash key and kept, so that a database is never read with another key.
constexpr const char* kKeyCheckText = "ebrin-server secret hash key check";

constexpr const char* kReaderByHash = "SELECT id, name, last_present_id FROM readers WHERE secret_hash = ?1";
constexpr const char* kReaderIdByHash = "SELECT id FROM readers WHERE secret_hash = ?1";
constexpr const char* kReaderInsert =
    "INSERT INTO readers(secret_hash, kind, language, version, starts, created_ms, seen_ms)"
    " VALUES(?1, ?2, ?3, ?4, 1, ?5, ?5)";
constexpr const char* kReaderSeen =
    "UPDATE readers SET kind = ?2, language = ?3, version = ?4, starts = starts + 1, seen_ms = ?5 WHERE id = ?1";
constexpr const char* kReaderPresents = "UPDATE readers SET last_present_id = ?2 WHERE id = ?1";
constexpr const char* kReaderName = "UPDATE readers SET name = ?2 WHERE id = ?1";

constexpr const char* kPresentsAfter = "SELECT id, point, note FROM presents WHERE id > ?1 ORDER BY id";
constexpr const char* kPresentInsert = "INSERT INTO presents(point, note, created_ms) VALUES(?1, ?2, ?3)";
constexpr const char* kPresentDelete = "DELETE FROM presents WHERE id = ?1";

constexpr const char* kCommentRate =
    "SELECT COUNT(*), MIN(created_ms), MAX(created_ms) FROM comments WHERE reader_id = ?1 AND created_ms > ?2";
constexpr const char* kCommentInsert =
    "INSERT INTO comments(chapter, scenario_id, language, body, reader_id, created_ms)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6)";
constexpr const char* kCommentExists = "SELECT 1 FROM comments WHERE id = ?1";
constexpr const char* kCommentDelete = "DELETE FROM comments WHERE id = ?1";
constexpr const char* kCommentRestore = "UPDATE comments SET hidden = 0, reports = 0 WHERE id = ?1";
constexpr const char* kCommentReported =
    "UPDATE comments SET reports = reports + 1,"
    " hidden = CASE WHEN ?2 > 0 AND reports + 1 >= ?2 THEN 1 ELSE hidden END WHERE id = ?1";
constexpr const char* kCommentsAdmin =
    "SELECT id, chapter, scenario_id, language, body, created_ms, reports, hidden FROM comments"
    " WHERE (?1 IS NULL OR chapter = ?1) AND (?2 = 0 OR hidden = 1) ORDER BY id DESC LIMIT ?3";

constexpr const char* kReportExists = "SELECT 1 FROM reports WHERE comment_id = ?1 AND reader_id = ?2";
constexpr const char* kReportRate =
    "SELECT COUNT(*), MIN(created_ms), MAX(created_ms) FROM reports WHERE reader_id = ?1 AND created_ms > ?2";
constexpr const char* kReportInsert =
    "INSERT INTO reports(comment_id, reader_id, chapter, scenario_id, created_ms) VALUES(?1, ?2, ?3, ?4, ?5)";
constexpr const char* kReportsList =
    "SELECT r.comment_id, hex(x.secret_hash), r.chapter, r.scenario_id, r.created_ms"
    " FROM reports r JOIN readers x ON x.id = r.reader_id"
    " WHERE (?1 IS NULL OR r.comment_id = ?1) ORDER BY r.created_ms, r.comment_id";

constexpr const char* kLineupList =
    "SELECT id, title, icon, store, badge, star, count, soon FROM lineup ORDER BY id";
constexpr const char* kLineupInsert =
    "INSERT INTO lineup(title, icon, store, badge, star, count, soon) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr const char* kLineupDelete = "DELETE FROM lineup WHERE id = ?1";

constexpr const char* kCreditsIn = "SELECT id, language, role, names FROM credits WHERE language = ?1 ORDER BY id";
constexpr const char* kCreditsAll = "SELECT id, language, role, names FROM credits ORDER BY language, id";
constexpr const char* kCreditInsert = "INSERT INTO credits(language, role, names) VALUES(?1, ?2, ?3)";
constexpr const char* kCreditDelete = "DELETE FROM credits WHERE id = ?1";

constexpr const char* kContactRate = "SELECT COUNT(*), MIN(created_ms), 0 FROM contacts WHERE created_ms > ?1";
constexpr const char* kContactInsert =
    "INSERT INTO contacts(language, email, message, created_ms) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* kContactList =
    "SELECT id, language, email, message, created_ms FROM contacts ORDER BY id DESC LIMIT ?1";

constexpr std::int64_t kHourMs = 3600 * 1000;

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
    if (count == 0) {
        return;
    }
    const std::int64_t oldest = query.integer(1);
    const std::int64_t newest = query.integer(2);
    if (intervalMs > 0 && now - newest < intervalMs) {
        throw Refusal(429, std::string("too many ") + what + ": wait a moment", secondsUntil(newest + intervalMs - now));
    }
    if (perHour > 0 && count >= perHour) {
        throw Refusal(429, std::string("too many ") + what + " this hour", secondsUntil(oldest + kHourMs - now));
    }
}

std::optional<std::string> metaValue(Connection& c, const char* key) {
    auto q = c.query(kMetaGet, key);
    if (!q.step()) {
        return std::nullopt;
    }
    return q.text(0);
}

std::int64_t windowStart(std::int64_t now, std::int64_t intervalMs) { return now - std::max(kHourMs, intervalMs); }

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

std::vector<Credit> creditsOf(Query q) {
    std::vector<Credit> out;
    while (q.step()) {
        out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3)});
    }
    return out;
}

std::int64_t insertPresent(Connection& c, std::int64_t now, const Present& present) {
    c.query(kPresentInsert, present.point, present.note, now).run();
    return c.lastInsertId();
}

std::int64_t insertLineup(Connection& c, const LineupEntry& e) {
    c.query(kLineupInsert, e.title, e.icon, e.store, e.badge, e.star, e.count, e.soon).run();
    return c.lastInsertId();
}

std::int64_t insertCredit(Connection& c, const Credit& credit) {
    c.query(kCreditInsert, credit.language, credit.role, credit.names).run();
    return c.lastInsertId();
}

void addAll(Connection& c, const SeedData& data, std::int64_t now) {
    for (const Present& present : data.presents) {
        insertPresent(c, now, present);
    }
    for (const LineupEntry& entry : data.lineup) {
        insertLineup(c, entry);
    }
    for (const CommentDraft& d : data.comments) {
        c.query(kCommentInsert, d.chapter, d.scenarioId, d.language, d.body, nullptr, now).run();
    }
    for (const Credit& credit : data.credits) {
        insertCredit(c, credit);
    }
}

}  // namespace

Store::Store(Options options) : options_(std::move(options)), database_(options_.database) { open(); }

std::int64_t Store::nowMs() const {
    if (options_.clock) {
        return options_.clock();
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void Store::open() {
    const std::string key = database_.write([&](Connection& c) {
        auto version = c.query(kUserVersion);
        version.step();
        const std::int64_t schema = version.integer(0);
        if (schema > kSchemaVersion) {
            throw std::runtime_error("database " + database_.file().string() +
                                     " was made by a newer ebrin-server (schema " + std::to_string(schema) + ")");
        }
        if (schema == 0) {
            c.exec(kSchema);
            c.query(kMetaPut, "project_id", options_.projectId).run();
            if (options_.seed) {
                addAll(c, options_.seed(), nowMs());
            }
        }
        const std::string owner = metaValue(c, "project_id").value_or("(none)");
        if (owner != options_.projectId) {
            throw std::runtime_error("database " + database_.file().string() + " belongs to project " + owner +
                                     ", not " + options_.projectId);
        }
        std::string key;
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
        if (const auto known = metaValue(c, "secret_hash_check")) {
            if (*known != check) {
                throw std::runtime_error(
                    "database " + database_.file().string() + " was made with another secret hash key (" +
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
    hasher_.emplace(key);
}

std::int64_t Store::readerId(Connection& c, const std::string& secret) {
    const std::string hash = hasher_->hash(secret);
    auto q = c.query(kReaderIdByHash, Blob{hash});
    if (!q.step()) {
        throw Refusal(403, "unknown reader: start the app first");
    }
    return q.integer(0);
}

StartAnswer Store::start(const StartRequest& request) {
    const std::string hash = hasher_->hash(request.secret);
    const std::int64_t now = nowMs();
    return database_.write([&](Connection& c) {
        StartAnswer answer;
        std::int64_t id = 0;
        std::int64_t lastPresent = 0;
        {
            auto reader = c.query(kReaderByHash, Blob{hash});
            if (reader.step()) {
                answer.first = true;
                id = reader.integer(0);
                answer.name = reader.text(1);
                lastPresent = reader.integer(2);
            }
        }
        if (answer.first) {
            c.query(kReaderSeen, id, request.kind, request.language, request.version, now).run();
        } else {
            c.query(kReaderInsert, Blob{hash}, request.kind, request.language, request.version, now).run();
            id = c.lastInsertId();
        }
        if (request.mustUpdate) {
            return answer;
        }
        // The server remembers what it handed out, so an answer replayed
        // with an older "present_id" does not pay the same present twice.
        auto presents = c.query(kPresentsAfter, std::max(request.presentId, lastPresent));
        while (presents.step()) {
            answer.presents.push_back({presents.integer(0), presents.integer(1), presents.text(2)});
        }
        if (!answer.presents.empty()) {
            c.query(kReaderPresents, id, answer.presents.back().id).run();
        }
        return answer;
    });
}

void Store::setName(const std::string& secret, const std::string& name) {
    database_.write([&](Connection& c) { c.query(kReaderName, readerId(c, secret), name).run(); });
}

std::vector<Comment> Store::chapterComments(std::int64_t chapter) {
    const int limit = options_.limits.commentListLimit > 0 ? options_.limits.commentListLimit : -1;
    return database_.read([&](Connection& c) {
        std::vector<Comment> out;
        auto q = c.query(sql::kChapterComments, chapter, limit);
        while (q.step()) {
            Comment comment;
            comment.id = q.integer(0);
            comment.chapter = chapter;
            comment.scenarioId = q.integer(1);
            comment.language = q.text(2);
            comment.body = q.text(3);
            out.push_back(std::move(comment));
        }
        std::reverse(out.begin(), out.end());
        return out;
    });
}

std::int64_t Store::say(const std::string& secret, const CommentDraft& draft) {
    const std::int64_t now = nowMs();
    const Limits& limits = options_.limits;
    return database_.write([&](Connection& c) {
        const std::int64_t reader = readerId(c, secret);
        checkRate(c.query(kCommentRate, reader, windowStart(now, limits.commentIntervalMs)), now,
                  limits.commentIntervalMs, limits.commentsPerHour, "comments");
        c.query(kCommentInsert, draft.chapter, draft.scenarioId, draft.language, draft.body, reader, now).run();
        return c.lastInsertId();
    });
}

bool Store::report(const std::string& secret, std::int64_t commentId, std::int64_t chapter, std::int64_t scenarioId) {
    const std::int64_t now = nowMs();
    const Limits& limits = options_.limits;
    return database_.write([&](Connection& c) {
        const std::int64_t reader = readerId(c, secret);
        if (!c.query(kCommentExists, commentId).step()) {
            throw Refusal(404, "no such comment");
        }
        if (c.query(kReportExists, commentId, reader).step()) {
            return false;
        }
        checkRate(c.query(kReportRate, reader, windowStart(now, limits.reportIntervalMs)), now,
                  limits.reportIntervalMs, limits.reportsPerHour, "reports");
        c.query(kReportInsert, commentId, reader, chapter, scenarioId, now).run();
        c.query(kCommentReported, commentId, limits.reportsToHide).run();
        return true;
    });
}

std::vector<LineupEntry> Store::lineup() {
    return database_.read([&](Connection& c) {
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
    return database_.read([&](Connection& c) {
        auto found = creditsOf(c.query(kCreditsIn, language));
        return found.empty() && language != "en" ? creditsOf(c.query(kCreditsIn, "en")) : found;
    });
}

void Store::contact(const std::string& language, const std::string& email, const std::string& message) {
    const std::int64_t now = nowMs();
    database_.write([&](Connection& c) {
        checkRate(c.query(kContactRate, now - kHourMs), now, 0, options_.limits.contactMessagesPerHour, "messages");
        c.query(kContactInsert, language, email, message, now).run();
    });
}

void Store::add(const SeedData& data) {
    const std::int64_t now = nowMs();
    database_.write([&](Connection& c) { addAll(c, data, now); });
}

std::int64_t Store::addPresent(std::int64_t point, const std::string& note) {
    const std::int64_t now = nowMs();
    return database_.write([&](Connection& c) { return insertPresent(c, now, {0, point, note}); });
}

std::vector<Present> Store::presents() {
    return database_.read([&](Connection& c) {
        std::vector<Present> out;
        auto q = c.query(kPresentsAfter, std::int64_t{0});
        while (q.step()) {
            out.push_back({q.integer(0), q.integer(1), q.text(2)});
        }
        return out;
    });
}

namespace {

bool changedOne(Database& database, const char* sql, std::int64_t id) {
    return database.write([&](Connection& c) {
        c.query(sql, id).run();
        return c.changes() > 0;
    });
}

}  // namespace

bool Store::deletePresent(std::int64_t id) { return changedOne(database_, kPresentDelete, id); }

std::int64_t Store::addLineup(const LineupEntry& entry) {
    return database_.write([&](Connection& c) { return insertLineup(c, entry); });
}

bool Store::deleteLineup(std::int64_t id) { return changedOne(database_, kLineupDelete, id); }

std::vector<Comment> Store::comments(const CommentFilter& filter) {
    return database_.read([&](Connection& c) {
        std::vector<Comment> out;
        auto q = c.query(kCommentsAdmin);
        if (filter.chapter) {
            q.bind(1, *filter.chapter);
        }
        q.bind(2, filter.hiddenOnly).bind(3, filter.limit);
        while (q.step()) {
            out.push_back(commentAt(q));
        }
        return out;
    });
}

bool Store::deleteComment(std::int64_t id) { return changedOne(database_, kCommentDelete, id); }

bool Store::restoreComment(std::int64_t id) {
    return database_.write([&](Connection& c) {
        c.query(kCommentRestore, id).run();
        if (c.changes() == 0) {
            return false;
        }
        c.query("DELETE FROM reports WHERE comment_id = ?1", id).run();
        return true;
    });
}

std::vector<Report> Store::reports(std::optional<std::int64_t> commentId) {
    return database_.read([&](Connection& c) {
        std::vector<Report> out;
        auto q = c.query(kReportsList);
        if (commentId) {
            q.bind(1, *commentId);
        }
        while (q.step()) {
            out.push_back({q.integer(0), q.text(1).substr(0, 12), q.integer(2), q.integer(3), q.integer(4)});
        }
        return out;
    });
}

std::int64_t Store::addCredit(const Credit& credit) {
    return database_.write([&](Connection& c) { return insertCredit(c, credit); });
}

std::vector<Credit> Store::allCredits() {
    return database_.read([&](Connection& c) { return creditsOf(c.query(kCreditsAll)); });
}

bool Store::deleteCredit(std::int64_t id) { return changedOne(database_, kCreditDelete, id); }

std::vector<ContactMessage> Store::contactMessages(int limit) {
    return database_.read([&](Connection& c) {
        std::vector<ContactMessage> out;
        auto q = c.query(kContactList, limit);
        while (q.step()) {
            out.push_back({q.integer(0), q.text(1), q.text(2), q.text(3), q.integer(4)});
        }
        return out;
    });
}

bool isVersion(const std::string& text) {
    static const std::regex pattern("[0-9]{1,9}(\\.[0-9]{1,9}){0,3}");
    return std::regex_match(text, pattern);
}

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
        while (!out.empty() && out.back() == 0) {
            out.pop_back();
        }
        return out;
    };
    return parts(a) < parts(b);
}

}  // namespace ebrin::server
