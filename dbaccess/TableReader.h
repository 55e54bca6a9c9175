#pragma once
// Reads one table's rows for a bulk copy: the whole table, the rows whose integer key lies in
// a window of values, or the rows whose key is null. Memory stays bounded whatever the table's
// size: rows are fetched in blocks, and on drivers that hold a whole result in memory the rows
// are read page by page in primary-key order.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Param.h"

namespace dbaccess {

class Connection;
class Cursor;

class TableReader {
public:
    TableReader(Connection& connection, std::string table);
    ~TableReader();
    TableReader(const TableReader&) = delete;
    TableReader& operator=(const TableReader&) = delete;

    // The smallest non-null value of an integer column (at or above `from` when given);
    // nothing when there is none.
    std::optional<std::int64_t> smallestKey(const std::string& key, std::optional<std::int64_t> from = std::nullopt);
    // The largest non-null value of an integer column; nothing when there is none.
    std::optional<std::int64_t> largestKey(const std::string& key);
    // How many rows the table holds.
    std::int64_t rowCount();

    // Row sets. Each replaces the open one; the first row is reached with next().
    void openAll();
    void openKeyRange(const std::string& key, std::int64_t from, std::int64_t to);  // from <= key < to
    void openNullKeys(const std::string& key);

    // Moves to the next row of the open row set; false at its end.
    bool next();
    // The current row's values, in column order.
    const std::vector<Field>& row() const { return fields_; }
    std::vector<ColumnInfo> columns() const;
    // The statement behind the open row set, for a verbose log.
    const std::string& statement() const { return statement_; }
    void close();

private:
    struct Selection {
        std::string condition;  // empty: every row
    };
    void open(Selection selection);
    std::unique_ptr<Cursor> run(const std::string& sql, const std::vector<Param>& params);
    std::optional<std::int64_t> readNumber(const std::string& sql, const std::vector<Param>& params);
    bool openNextPage();

    Connection& connection_;
    std::string table_;
    std::string statement_;
    std::vector<Field> fields_;
    std::unique_ptr<Cursor> cursor_;
    // Paging, on drivers that cannot stream: the key column the pages follow, the open row
    // set's condition, and how much the current page holds.
    std::optional<std::string> pageKey_;
    Selection selection_;
    std::size_t pageLimit_ = 0, pageRows_ = 0, pageBytes_ = 0;
};

}  // namespace dbaccess
