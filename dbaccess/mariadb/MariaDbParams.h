#pragma once
// Binds values to a prepared statement's markers: one row, the rows of a multi-row statement
// one after the other, or many rows at once as column arrays (MariaDB's bulk execution).
// Texts and blobs are bound by pointer, never copied; the values must outlive the execution.
// Date-times, dates and times go in the protocol's own structure.

#include <mysql.h>

#include <vector>

#include "dbaccess/Value.h"

namespace dbaccess {

using ValueRows = std::vector<const std::vector<BoundValue>*>;

class ParamBinding {
public:
    // Each value of each row to its own marker, rows one after the other.
    void bindInSequence(MYSQL_STMT* stmt, const ValueRows& rows);
    // Each column's values as one array, for a statement run once per row.
    void bindAsArrays(MYSQL_STMT* stmt, const ValueRows& rows);

private:
    void apply(MYSQL_STMT* stmt, unsigned int arraySize);

    struct Column {
        std::vector<char> indicators;
        std::vector<unsigned long> lengths;
        std::vector<const char*> pointers;
        std::vector<long long> integers;
        std::vector<double> reals;
        std::vector<MYSQL_TIME> times;
    };
    std::vector<MYSQL_BIND> binds_;
    std::vector<Column> columns_;
    std::vector<my_bool> nulls_;
    std::vector<unsigned long> lengths_;
    std::vector<MYSQL_TIME> times_;
};

}  // namespace dbaccess
