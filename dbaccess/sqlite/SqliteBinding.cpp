/*
 * Checks that a statement's marker count matches its values, then binds each value by its field
 * type, with NULL taking precedence over the type. A failed bind raises the connection's error
 * with the value's one-based position.
 */
#include "dbaccess/sqlite/SqliteBinding.h"

#include "dbaccess/StampText.h"

namespace dbaccess {
namespace {

// Returns SQLite's result code rather than raising, so BindValues can name the position that
// failed.
int BindOne(sqlite3_stmt* stmt, int index, const BoundValue& value, sqlite3_destructor_type lifetime) {
    if (value.null) return sqlite3_bind_null(stmt, index);
    const std::string& bytes = value.storage.bytes;
    switch (value.type.type) {
        case FieldType::Integer: return sqlite3_bind_int64(stmt, index, value.storage.integer);
        case FieldType::Float: return sqlite3_bind_double(stmt, index, value.storage.real);
        case FieldType::Bytes:
        // Blobs and texts point into the value's own storage, so they follow the caller's lifetime
        // choice.
        case FieldType::LongBytes: return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), lifetime);
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: {
            // SQLite keeps date-times as text; the text is copied, since it lives only here.
            const std::string text = StampText(value.storage.stamp, value.type.type);
            return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        // Every other type, decimal text included, is bound from the stored bytes as UTF-8 text.
        default: return sqlite3_bind_text64(stmt, index, bytes.data(), bytes.size(), lifetime, SQLITE_UTF8);
    }
}

}  // namespace

void BindValues(SqliteDb& db, sqlite3_stmt* stmt, const std::vector<BoundValue>& values,
                sqlite3_destructor_type lifetime, const std::string& context) {
    const auto markers = static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt));
    // A mismatch is refused before any bind: three markers with two values raise 07002, rather
    // than leaving the third marker NULL.
    if (markers != values.size())
        throw Error("[07002] The statement has " + std::to_string(markers) + " markers for " +
                        std::to_string(values.size()) + " values (" + context + ")",
                    "07002");
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int rc = BindOne(stmt, static_cast<int>(i + 1), values[i], lifetime);
        if (rc != SQLITE_OK) throw db.error(rc, "binding value " + std::to_string(i + 1) + " " + context);
    }
}

}  // namespace dbaccess
