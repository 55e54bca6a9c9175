#include "dbaccess/sqlite/SqliteSiblings.h"

#include "dbaccess/Names.h"
#include "dbaccess/sqlite/SqliteCursor.h"

namespace dbaccess {
namespace {

constexpr const char* kAttachedName = "conv_source";

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text != nullptr ? text : "";
}

// A value stored in the one class its column's type reads unchanged.
std::string StoredAs(const std::string& value, const char* storageClass) {
    return value + " is null or typeof(" + value + ") = '" + storageClass + "'";
}

// The text "yyyy-mm-dd hh:nn:ss" of a real date and time, the form a date-time is written in:
// SQLite's own date functions give that text back unchanged only for such a text.
std::string CanonicalStamp(const std::string& value) {
    return value + " is null or (typeof(" + value + ") = 'text' and " + value + " = strftime('%Y-%m-%d %H:%M:%S', " +
           value + "))";
}

std::optional<std::string> UnchangedWhen(const std::string& declared, const std::string& value) {
    if (declared.empty()) return std::nullopt;  // typed by each value: nothing to hold it to
    switch (TypeOfDeclared(declared)) {
        case FieldType::Integer: return StoredAs(value, "integer");
        case FieldType::Float: return StoredAs(value, "real");
        case FieldType::Text:
        case FieldType::LongText: return StoredAs(value, "text");
        case FieldType::Bytes:
        case FieldType::LongBytes: return StoredAs(value, "blob");
        case FieldType::Date:
        case FieldType::DateTime: return CanonicalStamp(value);
        default: return std::nullopt;  // exact numerics and times of day change their form
    }
}

}  // namespace

SiblingNames AttachSibling(SqliteDb& db, const DatabaseIdentity& other) {
    StatementHandle stmt = db.prepare(std::string("ATTACH DATABASE ? AS ") + kAttachedName, 0);
    const std::string context = "attaching " + other.path;
    const int rc = sqlite3_bind_text64(stmt.get(), 1, other.path.data(), other.path.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) throw db.error(rc, context);
    db.runToEnd(stmt.get(), context);
    return {std::string(kAttachedName) + ".", "main.", true};
}

void DetachSibling(SqliteDb& db) {
    StatementHandle stmt = db.prepare(std::string("DETACH DATABASE ") + kAttachedName, 0);
    db.runToEnd(stmt.get(), "detaching the other database");
}

std::vector<DeclaredColumn> SqliteDeclaredColumns(SqliteDb& db, const std::string& table) {
    StatementHandle stmt = db.prepare("select name, type, \"notnull\" from pragma_table_info(?) order by cid", 0);
    const std::string context = "reading the columns of " + table;
    const int rc = sqlite3_bind_text64(stmt.get(), 1, table.data(), table.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK) throw db.error(rc, context);
    std::vector<DeclaredColumn> columns;
    while (db.step(stmt.get(), context)) {
        DeclaredColumn& column = columns.emplace_back();
        column.name = ColumnText(stmt.get(), 0);
        column.declaration = ColumnText(stmt.get(), 1);
        column.notNull = sqlite3_column_int(stmt.get(), 2) != 0;
        column.unchangedWhen = UnchangedWhen(column.declaration, QuotedName(column.name, '"'));
    }
    return columns;
}

}  // namespace dbaccess
