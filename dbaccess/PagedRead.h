#pragma once
// Bounded-memory reads on drivers that hold a whole result in memory (MariaDB Connector/ODBC
// before 3.1.17 cannot stream). A plain "select * from T [where C]" on a table with a
// one-column primary key is read as a sequence of pages ordered by that key:
//   select * from T [where (C)] order by K limit N
//   select * from T where [(C) and ] K > ? order by K limit N
// The caller sees one forward-only row stream; each page's size follows a memory budget.

#include <cstddef>
#include <optional>
#include <string>

namespace db {

class Connection;

struct PagePlan {
    std::string table;
    std::string condition;  // empty when the statement has no where clause
    std::string key;        // the primary key column
};

// A plan for `sql` on `connection`, or nothing when the statement is not a plain whole-row
// select of one table with a one-column primary key.
std::optional<PagePlan> PlanPagedRead(const std::string& sql, Connection& connection);

// The statement of the first page, or of a following one (with one "?" for the last key read).
std::string PageSql(const PagePlan& plan, bool first, std::size_t rows, Connection& connection);

// Rows of the next page so that one page holds about kPageBudgetBytes.
constexpr std::size_t kPageBudgetBytes = 16 * 1024 * 1024;
constexpr std::size_t kFirstPageRows = 1000;
std::size_t NextPageRows(std::size_t rowsRead, std::size_t bytesRead);

}  // namespace db
