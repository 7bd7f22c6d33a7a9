// Reads what can still be read from a settings file that failed its checks
// and was moved aside. A scratch copy of the file (and of its write-ahead
// log) is read row by row, from both ends of the table so that one broken
// page loses only the rows on it; when SQLite will not read the copy as it
// is, the copy is mended first: a header whose format numbers no SQLite
// writes, a schema whose text of the table no longer parses. The file moved
// aside is never changed, and the copy is gone when this returns.
//
// Main thread (the settings store's). Values are never logged.
#pragma once

#include <string>
#include <vector>

#include "engine/store/SettingsTable.h"

namespace engine {

struct RescuedRow {
    std::string key;
    StoredValue value;
};

// The readable rows of the settings file at `file`: those of `firstKeys`
// first, in that order, then every other in key order.
std::vector<RescuedRow> rescueSettings(const std::string& file, const std::vector<std::string>& firstKeys);

}  // namespace engine
