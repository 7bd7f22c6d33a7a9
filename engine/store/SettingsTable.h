// The settings store's one table, (key, type, value), and the typed value of
// one row as it travels between the table, the writes not yet committed and
// a rescue from a broken file. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3_stmt;

namespace engine {

// The table's definition, after "CREATE TABLE [IF NOT EXISTS] ". SQLite keeps
// it in the schema as "CREATE TABLE " followed by this text.
inline constexpr const char* kSettingsTable =
    "settings ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value"
    ") WITHOUT ROWID";

struct StoredValue {
    // The type is part of the stored format: a value reads back only with it.
    enum class Type { Bool = 0, Integer = 1, Float = 2, Double = 3, String = 4 };

    Type type = Type::Integer;
    std::int64_t integer = 0;  // Bool (0 or 1), Integer
    double number = 0;         // Float, Double
    std::string text;          // String: every byte, embedded zeros included

    static StoredValue ofInteger(Type type, std::int64_t value);
    static StoredValue ofNumber(Type type, double value);
    static StoredValue ofText(std::string value);

    // Binds the value as parameter `index` of `statement` (a string as a blob).
    void bind(sqlite3_stmt* statement, int index) const;
    // The value in columns `typeColumn` and `typeColumn` + 1 of the current
    // row; none when the stored type is none of the five.
    static std::optional<StoredValue> read(sqlite3_stmt* row, int typeColumn);
};

// "a bool", "an integer", …: for messages.
const char* typeName(StoredValue::Type type);

}  // namespace engine
