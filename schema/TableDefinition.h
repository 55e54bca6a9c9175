#pragma once
// What the schema check knows about one Norvak table: its create statement, the statements
// that follow the create in the same run (indexes, then seed rows), and the columns that older
// versions of the table lack.

#include <string>
#include <vector>

namespace schema {

// Which finding of the table's probe makes a column upgrade run.
enum class When { Absent, Present };

struct ColumnUpgrade {
    std::string column;
    // The alter statement, then its follow-up statements.
    std::vector<std::string> statements;
    When when = When::Absent;
};

struct TableDefinition {
    std::string checkName;  // the table check's name, as its log lines give it
    std::string table;
    std::string columns;                   // "(col type, ...)"
    std::vector<std::string> afterCreate;  // index statements, then seed rows, in order
    std::vector<ColumnUpgrade> upgrades;

    std::string CreateStatement(const std::string& schemaPrefix) const {
        return "create table " + schemaPrefix + table + " " + columns;
    }
    // Returns no row; its field list names every column the table has.
    std::string Probe() const { return "select * from " + table + " where 0=1"; }
};

// A text value of a statement: between single quotes, as it stands. Only the fixed texts of
// the table definitions go through here.
inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace schema
