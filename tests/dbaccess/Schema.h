#pragma once
// Table definitions the layer's tests share, in each back-end's own dialect where they differ.

#include <string>

#include "tests/common/SqlTypes.h"

namespace tests {

// One column of every value kind the product moves.
inline std::string ValuesTable(tests::Backend b, const std::string& name = "vals") {
    return "create table " + name +
           " (id int primary key, i int, big bigint, amount decimal(12,2), f double precision,"
           " s varchar(50), t " +
           tests::kLongTextType.on(b) + ", b " + tests::kBlobType.on(b) + ", dt " + tests::kDateTimeType.on(b) + ")";
}

}  // namespace tests
