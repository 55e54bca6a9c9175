#pragma once
// Writes rows appended or edited through a query: an INSERT of the assigned columns (prepared
// once and reused while the same columns are assigned), or an UPDATE that names the row by
// its primary key or a unique index, else by its original values, and refuses to change no
// row or several.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Field.h"

namespace dbaccess {

class Statement;

class RowWriter {
public:
    RowWriter(Connection& connection, std::string table);
    ~RowWriter();

    // Inserts the assigned (modified) fields; a refused row raises dbaccess::Error.
    void insert(const std::vector<Field>& fields);
    // Inserts the given columns of the fields, when the caller knows them already.
    void insert(const std::vector<Field>& fields, const std::vector<size_t>& columns);
    void update(const std::vector<Field>& fields, const StoredRow& original);
    // The INSERT statement of the given columns, with a "?" for each.
    std::string insertSql(const std::vector<ColumnInfo>& columns) const;

private:
    std::string whereClause(const std::vector<Field>& fields, const StoredRow& original,
                            std::vector<size_t>& keyColumns);

    Connection& connection_;
    std::string table_;
    std::unique_ptr<Statement> insertStmt_;
    std::vector<size_t> insertColumns_;
    std::optional<std::vector<std::string>> uniqueKey_;
};

}  // namespace dbaccess
