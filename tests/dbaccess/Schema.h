#pragma once
// Table definitions the layer's tests share, in each back-end's own dialect where they differ.

#include <string>

#include "TestDatabase.h"

namespace dbtest {

inline std::string LongTextType(testdb::Backend b) { return b == testdb::Backend::MariaDB ? "longtext" : "text"; }
inline std::string BlobType(testdb::Backend b) { return b == testdb::Backend::MariaDB ? "longblob" : "blob"; }

// One column of every value kind the product moves.
inline std::string ValuesTable(testdb::Backend b, const std::string& name = "vals") {
    return "create table " + name +
           " (id int primary key, i int, big bigint, amount decimal(12,2), f double precision,"
           " s varchar(50), t " + LongTextType(b) + ", b " + BlobType(b) + ", dt datetime)";
}

}  // namespace dbtest
