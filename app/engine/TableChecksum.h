#pragma once
// Whether a destination table holds what its source holds: the row count and an
// order-independent checksum of both sides, over the columns both have, each side read
// through the layer's table reader. Every row's canonical values are hashed with SHA-256 and
// the row hashes are added up, so the order in which a server returns rows does not matter
// while a changed, missing or repeated row does.

#include <cstdint>
#include <string>

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

struct TableDigest {
    std::int64_t rows = 0;
    std::string checksum;  // 32 hex digits
};

struct TableComparison {
    TableDigest source;
    TableDigest destination;
    bool equal() const { return source.rows == destination.rows && source.checksum == destination.checksum; }
};

TableComparison CompareTables(dbaccess::Connection& source, dbaccess::Connection& destination,
                              const std::string& table);

}  // namespace app
