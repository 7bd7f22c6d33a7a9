// The store's tables, in the SQL of each engine, as the steps that brought
// them where they are: step i takes a database from version i to i + 1.
// Both engines have the same tables, columns and versions; only the types
// are written in each one's own words. Constant data and functions that run
// in the caller's transaction, on whichever thread it is.
#pragma once

#include "server/Database.h"

#include <string>
#include <vector>

namespace ebrin::server {

// The latest version (the number of steps).
int latestSchemaVersion();

// Inside database.write(): takes the schema from version `from` up to the
// latest, step by step, and records the version it reached.
void upgradeSchema(Database& database, Connection& connection, int from);

// One table as copying from one database to another reads and writes it,
// parents before children.
// Any column may be NULL (a reader's or comment's client, say).
struct TableCopy {
    enum class Column { Integer, Text, Blob };
    std::string name;
    std::string select;  // its columns, in order
    std::string insert;  // the same columns, as ?1...?N
    std::vector<Column> columns;
};

const std::vector<TableCopy>& tableCopies();

// After rows came with their own ids: the next ids follow the largest one
// (SQLite does this by itself).
void renumberAfterCopy(const Database& database, Connection& connection);

}  // namespace ebrin::server
