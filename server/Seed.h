// The first content of an empty database: a JSON file that a novel package
// ships next to its pictures (package/seed.json for the sample novel).
//
//   {
//     "presents": [{"point": 100, "note": "Welcome gift"}],
//     "lineup":   [{"title": "...", "icon": "lineup_1.webp", "store": "https://...",
//                   "badge": 1, "star": 8, "count": 120, "soon": false}],
//     "comments": [{"chapter": 1, "scenario_id": 2, "language": "0", "body": "..."}],
//     "credits":  {"en": [{"role": "Story", "names": "..."}], "ja": [...]}
//   }
//
// Every member is optional. Presents get ids in order from 2. A lineup icon
// is an http(s) address or a path under the server's static folder.
#pragma once

#include "server/Store.h"

#include <filesystem>
#include <string>

namespace ebrin::server {

// Throws std::runtime_error naming the file and the offending member.
SeedData readSeed(const std::filesystem::path& file);
SeedData parseSeed(const std::string& json, const std::string& origin);

// The store's options for a server's settings; a seed file, when given,
// is read only if the database turns out to be new.
Store::Options storeOptions(const Settings& settings);

}  // namespace ebrin::server
