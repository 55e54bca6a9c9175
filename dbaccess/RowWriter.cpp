/*
 * Writes a query's pending row back to its table. Inserts reuse one prepared statement until the
 * set of modified column indexes changes. Updates build a WHERE clause from a cached unique key or
 * else from the original values. They count the matching rows first, then run an UPDATE whose SET
 * values come before the key values in one bound list.
 */
#include "dbaccess/RowWriter.h"

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

std::vector<size_t> ModifiedColumns(const std::vector<Field>& fields) {
    std::vector<size_t> columns;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].modified()) columns.push_back(i);
    return columns;
}

// Binary floating point and binary large objects do not compare reliably with "=", nor do
// long texts on some servers.
bool ComparesExactly(FieldType type, const ServerTraits& server) {
    if (type == FieldType::Float || type == FieldType::LongBytes) return false;
    return type != FieldType::LongText || server.comparesLongTexts;
}

}  // namespace

RowWriter::RowWriter(Connection& connection, std::string table) : connection_(connection), table_(std::move(table)) {}

RowWriter::~RowWriter() = default;

std::string RowWriter::insertSql(const std::vector<ColumnInfo>& columns) const {
    // When no column is assigned, the server's clause for an all-defaults insert follows the table
    // name.
    if (columns.empty()) return "INSERT INTO " + table_ + connection_.traits().insertDefaultsClause;
    std::string names, markers;
    for (const ColumnInfo& column : columns) {
        names += (names.empty() ? "" : ", ") + connection_.quoteIdentifier(column.name);
        markers += markers.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + table_ + " (" + names + ") VALUES (" + markers + ")";
}

void RowWriter::insert(const std::vector<Field>& fields) { insert(fields, ModifiedColumns(fields)); }

void RowWriter::insert(const std::vector<Field>& fields, const std::vector<size_t>& columns) {
    // The statement is re-prepared only when the column index list differs from the last one;
    // otherwise only fresh values are bound.
    if (!insertStmt_ || columns != insertColumns_) {
        std::vector<ColumnInfo> infos;
        for (size_t c : columns) infos.push_back(fields[c].info());
        insertStmt_ = connection_.session().prepare(insertSql(infos));
        insertColumns_ = columns;
    }
    std::vector<BoundValue> values;
    values.reserve(columns.size());
    for (size_t c : columns) values.push_back(ValueOf(fields[c]));
    insertStmt_->run(values);
}

// Names the row by its primary key (or a unique index) when every key column is in the row
// set; otherwise by all its original values that compare exactly.
std::string RowWriter::whereClause(const std::vector<Field>& fields, const StoredRow& original,
                                   std::vector<size_t>& keyColumns) {
    keyColumns.clear();
    // The key is asked of the connection once per writer and cached, empty or not.
    if (!uniqueKey_) uniqueKey_ = connection_.uniqueKey(table_);
    for (const std::string& key : *uniqueKey_) {
        const auto it =
            std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return SameName(f.name(), key); });
        // A key column missing from the row set cancels the whole key, since a partial key could
        // match several rows, and the comparable-values fallback below takes over.
        if (it == fields.end()) {
            keyColumns.clear();
            break;
        }
        keyColumns.push_back(static_cast<size_t>(it - fields.begin()));
    }
    // The fallback also applies when the table has no unique key at all.
    if (keyColumns.empty())
        for (size_t i = 0; i < fields.size(); ++i)
            if (ComparesExactly(fields[i].type(), connection_.traits())) keyColumns.push_back(i);
    std::string where;
    std::vector<size_t> bound;
    for (size_t i : keyColumns) {
        where += where.empty() ? " WHERE " : " AND ";
        where += connection_.quoteIdentifier(fields[i].name());
        // A null original uses IS NULL, because "= ?" never matches a null. Such columns bind
        // nothing, so keyColumns is narrowed to the marked ones. Example: key a, b with b
        // originally null gives " WHERE a = ? AND b IS NULL" (names quoted) and binds only a.
        if (original.nulls[i]) {
            where += " IS NULL";
        } else {
            where += " = ?";
            bound.push_back(i);
        }
    }
    keyColumns = bound;
    return where;
}

void RowWriter::update(const std::vector<Field>& fields, const StoredRow& original) {
    const std::vector<size_t> columns = ModifiedColumns(fields);
    // With no modified field there is no count query and no UPDATE.
    if (columns.empty()) return;
    std::vector<size_t> keyColumns;
    const std::string where = whereClause(fields, original, keyColumns);
    std::vector<BoundValue> keys;
    // Keys are bound from the original values, not the edited ones, so the WHERE finds the row as
    // it was read.
    for (size_t k : keyColumns) keys.push_back(ValueOf(fields[k].info(), original.values[k], false));

    // Refuse before changing anything when the row is gone or not unique.
    Session& session = connection_.session();
    const std::optional<Field> count =
        FirstValue(*session.query("SELECT COUNT(*) FROM " + table_ + where, keys, ReadMode::Buffered));
    // A count that yields no value is treated as zero matches and refused.
    const std::int64_t matches = count ? count->asInt64() : 0;
    if (matches == 0)
        throw Error("Row cannot be located for updating in " + table_ +
                    ": it was deleted or its values changed since it was read");
    if (matches > 1)
        throw Error("The row to update in " + table_ + " is not unique: " + std::to_string(matches) +
                    " rows match its values");

    std::string set;
    std::vector<BoundValue> values;
    for (size_t i : columns) {
        set += (set.empty() ? "" : ", ") + connection_.quoteIdentifier(fields[i].name()) + " = ?";
        values.push_back(ValueOf(fields[i]));
    }
    // Key values follow the SET values because their markers come later in the statement text.
    for (BoundValue& key : keys) values.push_back(std::move(key));
    session.execute("UPDATE " + table_ + " SET " + set + where, values);
}

}  // namespace dbaccess
