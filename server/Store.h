// What the server keeps: readers (by the keyed hash of their secret),
// comments and reports, presents, the lineup, credits and contact messages,
// in a SQLite file or a PostgreSQL database (Database.h). Every rule that
// must hold across servers (rate limits, report counts, the hash key) is
// kept in the database, so servers sharing one behave as one. Safe to call
// from every request thread at once.
#pragma once

#include "server/Database.h"
#include "server/SecretHasher.h"
#include "server/Settings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ebrin::server {

struct Present {
    std::int64_t id = 0;
    std::int64_t point = 0;
    std::string note;
};

struct StartRequest {
    std::string secret;
    std::string kind;
    std::string language;
    std::string version;
    // The client's address (ClientAddress.h); empty: not limited by address.
    std::string client;
    // The last present id the reader received (it starts at 1).
    std::int64_t presentId = 1;
    // The reader must update first: it reads nothing else, so nothing is handed out.
    bool mustUpdate = false;
};

struct StartAnswer {
    // The reader was seen on an earlier start.
    bool first = false;
    std::string name;
    std::vector<Present> presents;
};

struct CommentDraft {
    std::int64_t chapter = 0;
    std::int64_t scenarioId = 0;
    std::string language;
    std::string body;
};

struct Comment {
    std::int64_t id = 0;
    std::int64_t chapter = 0;
    std::int64_t scenarioId = 0;
    std::string language;
    std::string body;
    std::int64_t createdMs = 0;
    int reports = 0;
    bool hidden = false;
};

struct LineupEntry {
    std::int64_t id = 0;
    std::string title;
    // An http(s) address, or a path under the static folder.
    std::string icon;
    std::string store;
    int badge = 0;
    int star = 0;
    int count = 0;
    bool soon = false;
};

struct Credit {
    std::int64_t id = 0;
    std::string language;
    std::string role;
    std::string names;
};

struct Report {
    std::int64_t commentId = 0;
    // The first hex digits of the reporter's hash: enough to tell readers apart, nothing more.
    std::string reporter;
    std::int64_t chapter = 0;
    std::int64_t scenarioId = 0;
    std::int64_t createdMs = 0;
};

struct ContactMessage {
    std::int64_t id = 0;
    std::string language;
    std::string email;
    std::string message;
    std::int64_t createdMs = 0;
};

struct SeedData {
    std::vector<Present> presents;  // ids are assigned in order from 2
    std::vector<LineupEntry> lineup;
    std::vector<CommentDraft> comments;
    std::vector<Credit> credits;
};

struct CommentFilter {
    std::optional<std::int64_t> chapter;
    bool hiddenOnly = false;
    int limit = 100;
};

class Store {
public:
    struct Options {
        // A SQLite file or a postgresql:// URL.
        std::string database;
        std::string projectId = "36";
        std::filesystem::path keyFile;
        Limits limits;
        std::function<std::int64_t()> clock;
        // Called only when the database is created: its content goes in
        // with the schema, in one transaction, or not at all.
        std::function<SeedData()> seed;
    };

    // Opens (or creates) the database and brings its schema up to date.
    // Throws DatabaseError or std::runtime_error with a message fit for an
    // operator.
    explicit Store(Options options);
    ~Store();

    std::int64_t nowMs() const;

    // The answers to the reader. Refusals (unknown reader, rate limits,
    // unknown comment) are thrown as Refusal.
    StartAnswer start(const StartRequest& request);
    void setName(const std::string& secret, const std::string& name);
    std::vector<Comment> chapterComments(std::int64_t chapter);
    // client: as in StartRequest.
    std::int64_t say(const std::string& secret, const CommentDraft& draft, const std::string& client = {});
    // True when this report is new (a reader's second report of a comment changes nothing).
    bool report(const std::string& secret, std::int64_t commentId, std::int64_t chapter, std::int64_t scenarioId);
    std::vector<LineupEntry> lineup();
    // Credits in the language, or in English when there are none in it.
    std::vector<Credit> credits(const std::string& language);
    void contact(const std::string& language, const std::string& email, const std::string& message);

    // Administration.
    void add(const SeedData& data);
    std::int64_t addPresent(std::int64_t point, const std::string& note);
    std::vector<Present> presents();
    bool deletePresent(std::int64_t id);
    std::int64_t addLineup(const LineupEntry& entry);
    std::vector<LineupEntry> lineupEntries() { return lineup(); }
    bool deleteLineup(std::int64_t id);
    std::vector<Comment> comments(const CommentFilter& filter);
    bool deleteComment(std::int64_t id);
    // Lists a hidden comment again and forgets its reports.
    bool restoreComment(std::int64_t id);
    std::vector<Report> reports(std::optional<std::int64_t> commentId);
    std::int64_t addCredit(const Credit& credit);
    std::vector<Credit> allCredits();
    bool deleteCredit(std::int64_t id);
    std::vector<ContactMessage> contactMessages(int limit);

    // Copies everything (readers, comments, reports, presents, the hash key
    // and the rest) into the empty database at `location`, in one
    // transaction; this database is not changed. Returns the rows copied
    // per table. Throws std::runtime_error when the target holds data.
    std::vector<std::pair<std::string, int>> copyTo(const std::string& location);

    const Database& database() const { return *database_; }

private:
    void open();
    std::int64_t readerId(Connection& connection, const std::string& secret);
    std::optional<std::int64_t> clientId(Connection& connection, const std::string& client, std::int64_t now);

    Options options_;
    std::unique_ptr<Database> database_;
    std::optional<SecretHasher> hasher_;
};

// "1", "1.2", "2.0.13": up to four parts of up to nine digits.
bool isVersion(const std::string& text);

// Dotted version numbers (isVersion) compared part by part ("1.10" > "1.9"); a missing part is 0.
bool versionLess(const std::string& a, const std::string& b);

}  // namespace ebrin::server
