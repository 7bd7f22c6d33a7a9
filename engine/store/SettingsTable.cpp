/*
 * Converts one setting between its in-memory form and SQLite columns. The factories fill just the
 * member their type uses, `bind` picks the member to write by the type tag, and `read` rebuilds a
 * value from the type column and the column right after it. A float travels in the same double
 * member as a double, so the tag alone tells them apart.
 */
#include "engine/store/SettingsTable.h"

#include <sqlite3.h>

namespace engine {

StoredValue StoredValue::ofInteger(Type type, std::int64_t value) {
    StoredValue stored;
    stored.type = type;
    stored.integer = value;
    return stored;
}

StoredValue StoredValue::ofNumber(Type type, double value) {
    StoredValue stored;
    stored.type = type;
    stored.number = value;
    return stored;
}

StoredValue StoredValue::ofText(std::string value) {
    StoredValue stored;
    stored.type = Type::String;
    stored.text = std::move(value);
    return stored;
}

void StoredValue::bind(sqlite3_stmt* statement, int index) const {
    switch (type) {
        case Type::Bool:
        case Type::Integer:
            sqlite3_bind_int64(statement, index, integer);
            return;
        case Type::Float:
        case Type::Double:
            sqlite3_bind_double(statement, index, number);
            return;
        case Type::String:
            // The explicit length keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite
            // copy the bytes, so this value may be gone before the statement runs.
            sqlite3_bind_blob(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            return;
    }
}

std::optional<StoredValue> StoredValue::read(sqlite3_stmt* row, int typeColumn) {
    const int stored = sqlite3_column_int(row, typeColumn);
    const int column = typeColumn + 1;
    switch (static_cast<Type>(stored)) {
        case Type::Bool:
            // Any stored number other than 0 reads back as 1.
            return ofInteger(Type::Bool, sqlite3_column_int64(row, column) != 0);
        case Type::Integer:
            return ofInteger(Type::Integer, sqlite3_column_int64(row, column));
        case Type::Float:
        case Type::Double:
            return ofNumber(static_cast<Type>(stored), sqlite3_column_double(row, column));
        case Type::String: {
            // SQLite gives a null pointer for a zero-length blob, so null has to become an empty
            // string below.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, column));
            const int size = sqlite3_column_bytes(row, column);
            return ofText(bytes ? std::string(bytes, static_cast<std::size_t>(size)) : std::string());
        }
    }
    // Reached when the stored number is outside 0 to 4.
    return std::nullopt;
}

const char* typeName(StoredValue::Type type) {
    switch (type) {
        case StoredValue::Type::Bool: return "a bool";
        case StoredValue::Type::Integer: return "an integer";
        case StoredValue::Type::Float: return "a float";
        case StoredValue::Type::Double: return "a double";
        case StoredValue::Type::String: return "a string";
    }
    return "an unknown type";
}

}  // namespace engine
