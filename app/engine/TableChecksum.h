#pragma once
// Whether a destination table holds what its source holds: the row count and an
// order-independent checksum of both sides, over the columns both have, each side read
// through the layer's table reader. A column whose values either side's reader cannot get
// exactly is left out and named, so a loss is never hidden by a loss on both sides alike. Every row's canonical values
// are hashed with SHA-256 and the row hashes are added up, so the order in which a server returns rows does not matter
// while a changed, missing or repeated row does.

#include <cstdint>
#include <string>
#include <vector>

namespace dbaccess {
class Connection;
}  // namespace dbaccess

namespace app {

struct TableDigest {
    std::int64_t rows = 0;
    std::string checksum;  // 32 hex digits
};

// A column left out of the checksum, and why.
struct InexactColumn {
    std::string column;
    std::string reason;
};

struct TableComparison {
    TableDigest source;
    TableDigest destination;
    std::vector<InexactColumn> inexact;
    bool equal() const { return source.rows == destination.rows && source.checksum == destination.checksum; }
};

TableComparison CompareTables(dbaccess::Connection& source, dbaccess::Connection& destination,
                              const std::string& table);

}  // namespace app
