// The store's tables, in the SQL of each engine, as the steps that brought
// them where they are: step i takes a database from version i to i + 1.
// Both engines have the same tables, columns and versions; only the types
// are written in each one's own words.
#pragma once

#include "server/Database.h"

#include <vector>

namespace ebrin::server {

const std::vector<const char*>& schemaSteps(Engine engine);

// The latest version (the number of steps).
int latestSchemaVersion();

// One table as copying from one database to another reads and writes it,
// parents before children.
struct TableCopy {
    enum class Column { Integer, OptionalInteger, Text, Blob };
    const char* name;
    const char* select;  // its columns, in order
    const char* insert;  // the same columns, as ?1...?N
    std::vector<Column> columns;
};

const std::vector<TableCopy>& tableCopies();

// After rows came with their own ids: the next ids follow the largest one.
// Several statements for Connection::exec; empty where the engine does it itself.
const char* renumberAfterCopy(Engine engine);

}  // namespace ebrin::server
