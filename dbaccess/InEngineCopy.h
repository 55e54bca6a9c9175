#pragma once
// A table's rows copied from another database that the destination's server holds too (two
// SQLite files, two databases of one MariaDB server) by the server itself: one
// INSERT ... SELECT per key range, inside a savepoint. Only where the result is provably the
// one copying row by row through the layer writes: both connections reached through the same
// engine, each destination column paired with the first source column of the same name (letter
// case ignored) and declared alike, no nullable source column paired with a NOT NULL one (the
// row path leaves those to their defaults), and every value copied one the engine reads and
// writes back unchanged. The statement copies only such values and the range's rows are counted:
// a range holding another value is rolled back whole and left to the row path.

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

    struct Copied {
        std::int64_t rows = 0;
        std::optional<std::int64_t> largestKey;  // a key range's
    };
    // Copies a range's rows over `destination` (a connection to the planned destination
    // database, with no transaction open) in a transaction of its own. Nothing when the server
    // refused the statement or the range holds a value not provably copied alike: nothing of the
    // range is then written.
    std::optional<Copied> copy(Connection& destination, const KeyRange& range) const;

private:
    InEngineCopy() = default;

    DatabaseIdentity source_;
    std::string key_;
    std::string insert_;     // up to its WHERE
    std::string fromTable_;  // the source table as the statement names it
    std::string unchanged_;  // the values' conditions, empty when every value is copied alike
};

}  // namespace dbaccess
