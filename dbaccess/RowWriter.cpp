#include "dbaccess/RowWriter.h"

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/Names.h"

namespace db {
namespace {

std::vector<size_t> ModifiedColumns(const std::vector<Field>& fields) {
    std::vector<size_t> columns;
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].modified()) columns.push_back(i);
    return columns;
}

// Binary floating point and binary large objects do not compare reliably with "=", nor do
// long texts on some servers.
bool ComparesExactly(FieldType type, const DriverTraits& driver) {
    if (type == FieldType::Float || type == FieldType::LongBytes) return false;
    return type != FieldType::LongText || driver.comparesLongTexts;
}

void Execute(SQLHSTMT stmt, const std::string& context) {
    const SQLRETURN rc = SQLExecute(stmt);
    Check(rc, SQL_HANDLE_STMT, stmt, context);
    SQLFreeStmt(stmt, SQL_CLOSE);
}

}  // namespace

RowWriter::RowWriter(Connection& connection, std::string table) : connection_(connection), table_(std::move(table)) {}

std::string RowWriter::insertSql(const std::vector<Field>& fields, const std::vector<size_t>& columns) const {
    if (columns.empty()) return "INSERT INTO " + table_ + connection_.traits().insertDefaultsClause;
    std::string names, markers;
    for (size_t i : columns) {
        names += (names.empty() ? "" : ", ") + connection_.quoteIdentifier(fields[i].name());
        markers += markers.empty() ? "?" : ", ?";
    }
    return "INSERT INTO " + table_ + " (" + names + ") VALUES (" + markers + ")";
}

void RowWriter::insert(const std::vector<Field>& fields) {
    const std::vector<size_t> columns = ModifiedColumns(fields);
    const std::string context = "inserting into " + table_;
    if (!insertStmt_ || columns != insertColumns_) {
        const std::string sql = insertSql(fields, columns);
        insertStmt_ = AllocHandle(SQL_HANDLE_STMT, connection_.handle());
        Check(SQLPrepare(insertStmt_.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, insertStmt_.get(),
              "preparing " + sql);
        insertColumns_ = columns;
        insertSlots_.assign(columns.size(), {});
    }
    for (size_t p = 0; p < columns.size(); ++p)
        BindFieldValue(insertStmt_.get(), static_cast<SQLUSMALLINT>(p + 1), fields[columns[p]], insertSlots_[p]);
    Execute(insertStmt_.get(), context);
}

// Names the row by its primary key (or a unique index) when every key column is in the row
// set; otherwise by all its original values that compare exactly.
std::string RowWriter::whereClause(const std::vector<Field>& fields, const StoredRow& original,
                                   std::vector<size_t>& keyColumns) {
    keyColumns.clear();
    if (!uniqueKey_) uniqueKey_ = connection_.uniqueKey(table_);
    for (const std::string& key : *uniqueKey_) {
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return SameName(f.name(), key); });
        if (it == fields.end()) {
            keyColumns.clear();
            break;
        }
        keyColumns.push_back(static_cast<size_t>(it - fields.begin()));
    }
    if (keyColumns.empty())
        for (size_t i = 0; i < fields.size(); ++i)
            if (ComparesExactly(fields[i].type(), connection_.traits())) keyColumns.push_back(i);
    std::string where;
    std::vector<size_t> bound;
    for (size_t i : keyColumns) {
        where += where.empty() ? " WHERE " : " AND ";
        where += connection_.quoteIdentifier(fields[i].name());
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

void RowWriter::bindKeys(SQLHSTMT stmt, SQLUSMALLINT first, const std::vector<Field>& fields,
                         const StoredRow& original, const std::vector<size_t>& keyColumns,
                         std::vector<ParamSlot>& slots) {
    for (size_t k = 0; k < keyColumns.size(); ++k) {
        ParamSlot& slot = slots[first - 1 + k];
        slot.value = original.values[keyColumns[k]];
        BindStoredValue(stmt, static_cast<SQLUSMALLINT>(first + k), fields[keyColumns[k]].info(), false, slot);
    }
}

void RowWriter::update(const std::vector<Field>& fields, const StoredRow& original) {
    const std::vector<size_t> columns = ModifiedColumns(fields);
    if (columns.empty()) return;
    std::vector<size_t> keyColumns;
    const std::string where = whereClause(fields, original, keyColumns);
    std::vector<ParamSlot> slots(columns.size() + keyColumns.size());

    // Refuse before changing anything when the row is gone or not unique.
    OdbcHandle count = AllocHandle(SQL_HANDLE_STMT, connection_.handle());
    const std::string countSql = "SELECT COUNT(*) FROM " + table_ + where;
    Check(SQLPrepare(count.get(), (SQLCHAR*)countSql.c_str(), SQL_NTS), SQL_HANDLE_STMT, count.get(),
          "preparing " + countSql);
    bindKeys(count.get(), 1, fields, original, keyColumns, slots);
    Check(SQLExecute(count.get()), SQL_HANDLE_STMT, count.get(), "locating the row to update in " + table_);
    SQLBIGINT matches = 0;
    SQLLEN indicator = 0;
    Check(SQLFetch(count.get()), SQL_HANDLE_STMT, count.get(), "locating the row to update in " + table_);
    Check(SQLGetData(count.get(), 1, SQL_C_SBIGINT, &matches, 0, &indicator), SQL_HANDLE_STMT, count.get(),
          "locating the row to update in " + table_);
    count.reset();
    if (matches == 0)
        throw Error("Row cannot be located for updating in " + table_ +
                    ": it was deleted or its values changed since it was read");
    if (matches > 1)
        throw Error("The row to update in " + table_ + " is not unique: " + std::to_string(matches) +
                    " rows match its values");

    std::string set;
    for (size_t i : columns) set += (set.empty() ? "" : ", ") + connection_.quoteIdentifier(fields[i].name()) + " = ?";
    const std::string sql = "UPDATE " + table_ + " SET " + set + where;
    OdbcHandle stmt = AllocHandle(SQL_HANDLE_STMT, connection_.handle());
    Check(SQLPrepare(stmt.get(), (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt.get(), "preparing " + sql);
    for (size_t p = 0; p < columns.size(); ++p)
        BindFieldValue(stmt.get(), static_cast<SQLUSMALLINT>(p + 1), fields[columns[p]], slots[p]);
    bindKeys(stmt.get(), static_cast<SQLUSMALLINT>(columns.size() + 1), fields, original, keyColumns, slots);
    Execute(stmt.get(), "updating " + table_);
}

}  // namespace db
