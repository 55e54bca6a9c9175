#pragma once
// A table's rows copied from another database that the destination's server holds too (two
// SQLite files, two databases of one MariaDB server) by the server itself: one
// INSERT ... SELECT per part (a key range, or the whole table), inside a savepoint. Only where the
// result is provably the one copying row by row through the layer writes: both connections
// reached through the same engine, each destination column paired with the first source column
// of the same name (letter case ignored) and declared alike, no nullable source column paired
// with a NOT NULL one (the row path leaves those to their defaults), and every value copied one
// the engine reads and writes back unchanged. Where some value might not be, the source
// connection looks for one while the server copies: a part that holds one is rolled back whole
// and left to the row path.

#include <cstdint>
#include <optional>
#include <string>

#include "dbaccess/DatabaseIdentity.h"
#include "dbaccess/KeyRange.h"

namespace dbaccess {

class Connection;

class InEngineCopy {
public:
    // Nothing when the copy cannot be made inside the destination's server; `key` is the column
    // key ranges are read by.
    static std::optional<InEngineCopy> Plan(Connection& source, Connection& destination, const std::string& table,
                                            const std::string& key);

    // Whether the server copies a table best whole, in one statement: it takes one writer at a
    // time, and a key range costs it a lookup per row.
    bool wholeTables() const { return wholeTables_; }

    struct Copied {
        std::int64_t rows = 0;
        std::optional<std::int64_t> largestKey;  // a key range's
    };
    // Copies a part's rows over `destination` (a connection to the planned destination, with no
    // transaction open) in a transaction of its own, `source` (to the planned source) looking for
    // values not copied alike meanwhile. Nothing when the server refused the statement or the part
    // holds such a value: nothing of it is then written.
    std::optional<Copied> copy(Connection& source, Connection& destination, const KeyRange& range) const;

private:
    InEngineCopy() = default;
    bool holdsValueNotAlike(Connection& source, const KeyRange& range) const;

    DatabaseIdentity source_;
    std::string table_;
    std::string key_;
    std::string insert_;       // up to its WHERE
    std::string wholeInsert_;  // the whole table's, where the server copies its rows as they are
    std::string fromTable_;    // the source table as the destination's statement names it
    std::string unchanged_;    // the values' conditions, empty when every value is copied alike
    bool wholeTables_ = false;
};

}  // namespace dbaccess
