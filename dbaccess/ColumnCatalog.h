#pragma once
// The columns of a table as the server's catalog describes them: what a like table needs on
// another server (type, sizes, nullability, primary key), read with the catalog queries of
// each server the layer knows (information_schema, or SQLite's table_info), so that every
// engine reaching that server reads the same.

#include <optional>
#include <string>
#include <vector>

namespace dbaccess {

class Connection;

struct CatalogColumn {
    std::string name;
    // The server's own name of the type, in lower case and without sizes: "varchar", "int4",
    // "datetime2", "decimal".
    std::string type;
    // The type as declared, for messages and where the declaration itself is kept:
    // "bigint(20) unsigned", "enum('a','b')"; the plain type where the server tells no more.
    std::string declared;
    // Characters of a text type, bytes of a binary one; nothing when unbounded or untold
    // (SQL Server's "(max)" included).
    std::optional<long long> length;
    // Digits of an exact numeric.
    std::optional<int> precision;
    std::optional<int> scale;
    // Digits of the seconds' fraction of a time or date-time type.
    std::optional<int> fractionDigits;
    bool nullable = true;
    bool isUnsigned = false;
    // Position in the primary key, from 1; 0 when the column is not part of it.
    int keyPosition = 0;
};

// The table's columns in their order; empty when the table does not exist. Throws
// dbaccess::Error for a server whose catalog the layer does not know.
std::vector<CatalogColumn> DescribeColumns(Connection& connection, const std::string& table);

}  // namespace dbaccess
