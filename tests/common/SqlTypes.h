/*
 * Each TypeNames holds one type name per back-end, and on() returns the name for the given
 * Backend, with SQLite's name for any value not listed. The four constants cover long text,
 * binary, date-time and double columns.
 */
#pragma once
// Column types in each back-end's own words, where the back-ends differ.

#include <string>

#include "tests/common/TestDatabase.h"

namespace tests {

struct TypeNames {
    const char* sqlite;
    const char* mariadb;
    const char* postgresql;
    const char* sqlserver;

    std::string on(Backend backend) const {
        switch (backend) {
            case Backend::MariaDB: return mariadb;
            case Backend::PostgreSQL: return postgresql;
            case Backend::SQLServer: return sqlserver;
            default: return sqlite;
        }
    }
};

inline constexpr TypeNames kLongTextType{"text", "longtext", "text", "nvarchar(max)"};
inline constexpr TypeNames kBlobType{"blob", "longblob", "bytea", "varbinary(max)"};
inline constexpr TypeNames kDateTimeType{"datetime", "datetime", "timestamp", "datetime2"};
inline constexpr TypeNames kDoubleType{"double", "double", "double precision", "float"};

}  // namespace tests
