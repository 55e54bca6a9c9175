#pragma once
// Column types in each back-end's own words, where the back-ends differ.

#include <string>

#include "tests/common/TestDatabase.h"

namespace tests {

struct TypeNames {
    const char* sqlite;
    const char* mariadb;
    const char* postgresql;

    std::string on(Backend backend) const {
        switch (backend) {
            case Backend::MariaDB: return mariadb;
            case Backend::PostgreSQL: return postgresql;
            default: return sqlite;
        }
    }
};

inline constexpr TypeNames kLongTextType{"text", "longtext", "text"};
inline constexpr TypeNames kBlobType{"blob", "longblob", "bytea"};
inline constexpr TypeNames kDateTimeType{"datetime", "datetime", "timestamp"};
inline constexpr TypeNames kDoubleType{"double", "double", "double precision"};

}  // namespace tests
