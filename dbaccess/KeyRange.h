#pragma once
// A part of one table's rows picked by an integer key column: every row, the rows whose key
// lies from `from` up to before `to` (an end left open reaches as far as keys go), or the rows
// whose key is null. Parts of a table copied apart, and the statements that pick their rows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Param.h"

namespace dbaccess {

class Connection;

struct KeyRange {
    enum class Kind { AllRows, Keys, NullKeys };
    Kind kind = Kind::AllRows;
    std::optional<std::int64_t> from;  // Keys: the lowest key; nothing: no lower end
    std::optional<std::int64_t> to;    // Keys: the first key after the range; nothing: no upper end

    static KeyRange All() { return {}; }
    static KeyRange Between(std::optional<std::int64_t> from, std::optional<std::int64_t> to) {
        return {Kind::Keys, from, to};
    }
    static KeyRange NullKeys() { return {Kind::NullKeys, std::nullopt, std::nullopt}; }

    bool operator==(const KeyRange&) const = default;
    // Keys ranges: whether a key lies in it.
    bool holds(std::int64_t key) const { return (!from || key >= *from) && (!to || key < *to); }
    // For messages and progress: "all rows", "keys 1000 to 1999", "keys from 5000", "keys below 0",
    // "every key", "null keys".
    std::string text() const;
};

// The condition that picks a range's rows from `key`, its bounds as "?" markers and their values;
// empty for every row.
struct KeyCondition {
    std::string sql;
    std::vector<Param> params;
};
KeyCondition ConditionFor(const KeyRange& range, const std::string& key);

// Removes a range's rows from a table.
void DeleteKeyRange(Connection& connection, const std::string& table, const std::string& key, const KeyRange& range);

}  // namespace dbaccess
