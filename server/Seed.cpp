/*
 * Turns a JSON seed file into the store's first content and builds the store's options from the
 * server settings. storeOptions() only wraps the reading in a callback; when the callback runs,
 * readSeed() loads the file and parseSeed() checks and converts it section by section. The first
 * wrong member throws with its place in the file, so a caller gets either a complete seed or none.
 */
#include "server/Seed.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ebrin::server {

namespace {

using nlohmann::json;

// Reads the members of one JSON object and checks their types. where_ is the start of each
// message, so a bad icon reads like "seed x.json: lineup[2].icon must be a string". The object is
// held by reference, so a Reader must not outlive the parsed document.
class Reader {
public:
    Reader(const json& object, std::string where) : object_(object), where_(std::move(where)) {
        if (!object_.is_object()) {
            fail("", "must be an object");
        }
    }

    std::string text(const char* key, bool required = true, const std::string& fallback = "") const {
        const auto it = object_.find(key);
        // The fallback covers only a missing member. One that is present with the wrong type, null
        // included, fails even when it is optional.
        if (it == object_.end()) {
            if (required) {
                fail(key, "is missing");
            }
            return fallback;
        }
        if (!it->is_string()) {
            fail(key, "must be a string");
        }
        return it->get<std::string>();
    }

    std::int64_t integer(const char* key, bool required = true, std::int64_t fallback = 0) const {
        const auto it = object_.find(key);
        if (it == object_.end()) {
            if (required) {
                fail(key, "is missing");
            }
            return fallback;
        }
        // Lets flags such as "soon" be written as true or as 1. It holds for all members read as
        // integers, so "badge": true gives 1.
        if (it->is_boolean()) {
            return it->get<bool>() ? 1 : 0;
        }
        // A number written with a fraction or exponent is refused even if its value is whole, such
        // as 8.0.
        if (!it->is_number_integer()) {
            fail(key, "must be a whole number");
        }
        return it->get<std::int64_t>();
    }

    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        throw std::runtime_error(where_ + (key.empty() ? "" : "." + key) + " " + what);
    }

private:
    const json& object_;
    std::string where_;
};

const json& arrayAt(const json& root, const char* key, const std::string& origin) {
    // Static, because the function returns a reference and the empty array has to outlive the
    // call. A missing section thus becomes a loop that runs zero times.
    static const json empty = json::array();
    const auto it = root.find(key);
    if (it == root.end()) {
        return empty;
    }
    if (!it->is_array()) {
        throw std::runtime_error(origin + ": " + key + " must be an array");
    }
    return *it;
}

}  // namespace

SeedData parseSeed(const std::string& text, const std::string& origin) {
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::runtime_error(origin + ": not valid JSON: " + e.what());
    }
    if (!root.is_object()) {
        throw std::runtime_error(origin + ": the seed must be a JSON object");
    }
    SeedData seed;
    const json& presents = arrayAt(root, "presents", origin);
    for (std::size_t i = 0; i < presents.size(); ++i) {
        Reader r(presents[i], origin + ": presents[" + std::to_string(i) + "]");
        seed.presents.push_back({0, r.integer("point"), r.text("note", false)});
    }
    const json& lineup = arrayAt(root, "lineup", origin);
    for (std::size_t i = 0; i < lineup.size(); ++i) {
        Reader r(lineup[i], origin + ": lineup[" + std::to_string(i) + "]");
        LineupEntry e;
        e.title = r.text("title", false);
        e.icon = r.text("icon");
        e.store = r.text("store");
        e.badge = static_cast<int>(r.integer("badge", false));
        e.star = static_cast<int>(r.integer("star", false));
        e.count = static_cast<int>(r.integer("count", false));
        e.soon = r.integer("soon", false) != 0;
        seed.lineup.push_back(std::move(e));
    }
    const json& comments = arrayAt(root, "comments", origin);
    for (std::size_t i = 0; i < comments.size(); ++i) {
        Reader r(comments[i], origin + ": comments[" + std::to_string(i) + "]");
        seed.comments.push_back({r.integer("chapter"), r.integer("scenario_id"), r.text("language"), r.text("body")});
    }
    if (const auto credits = root.find("credits"); credits != root.end()) {
        if (!credits->is_object()) {
            throw std::runtime_error(origin + ": credits must be an object of languages");
        }
        // The member name is the language. nlohmann::json keeps object members sorted by name, so
        // languages come in that order and not in the file's, while the rows of one language keep
        // their order.
        for (const auto& [language, rows] : credits->items()) {
            if (!rows.is_array()) {
                throw std::runtime_error(origin + ": credits." + language + " must be an array");
            }
            for (std::size_t i = 0; i < rows.size(); ++i) {
                Reader r(rows[i], origin + ": credits." + language + "[" + std::to_string(i) + "]");
                seed.credits.push_back({0, language, r.text("role"), r.text("names")});
            }
        }
    }
    return seed;
}

SeedData readSeed(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read seed file " + file.string());
    }
    // Reads the whole file before parsing, so that parseSeed() works on plain text and can serve
    // text from elsewhere, with origin naming the source in its errors.
    std::ostringstream text;
    text << in.rdbuf();
    return parseSeed(text.str(), "seed " + file.string());
}

Store::Options storeOptions(const Settings& settings) {
    Store::Options options;
    options.database = settings.database;
    options.projectId = settings.projectId;
    options.keyFile = settings.keyFile;
    options.limits = settings.limits;
    options.clock = settings.clock;
    if (!settings.seedFile.empty()) {
        // The callback holds its own copies of the path and the log function, so it does not
        // depend on settings still existing when it runs. A missing or malformed seed file
        // therefore shows up only then, as an exception out of the callback.
        options.seed = [file = settings.seedFile, log = settings.log] {
            if (log) {
                log("seeding the new database from " + file.string());
            }
            return readSeed(file);
        };
    }
    return options;
}

}  // namespace ebrin::server
