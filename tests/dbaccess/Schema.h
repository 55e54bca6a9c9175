#pragma once
// Table definitions the layer's tests share, in each back-end's own dialect where they differ.

#include <string>

#include "SqlTypes.h"

namespace dbtest {

// One column of every value kind the product moves.
inline std::string ValuesTable(testdb::Backend b, const std::string& name = "vals") {
    return "create table " + name +
           " (id int primary key, i int, big bigint, amount decimal(12,2), f double precision,"
           " s varchar(50), t " + testdb::kLongTextType.on(b) + ", b " + testdb::kBlobType.on(b) +
           ", dt " + testdb::kDateTimeType.on(b) + ")";
}

}  // namespace dbtest
