/*
 * Turns a key range into message text and into a WHERE condition with bound parameters, and
 * deletes a range's rows through that condition.
 */
#include "dbaccess/KeyRange.h"

#include "dbaccess/Connection.h"
#include "dbaccess/Session.h"

namespace dbaccess {

std::string KeyRange::text() const {
    switch (kind) {
        case Kind::AllRows: return "all rows";
        case Kind::NullKeys: return "null keys";
        case Kind::Keys: break;
    }
    // The upper end is exclusive: from 1000, to 2000 reads "keys 1000 to 1999".
    if (from && to) return "keys " + std::to_string(*from) + " to " + std::to_string(*to - 1);
    if (from) return "keys from " + std::to_string(*from);
    if (to) return "keys below " + std::to_string(*to);
    return "every key";
}

KeyCondition ConditionFor(const KeyRange& range, const std::string& key) {
    KeyCondition condition;
    switch (range.kind) {
        case KeyRange::Kind::AllRows: return condition;
        case KeyRange::Kind::NullKeys: condition.sql = key + " is null"; return condition;
        case KeyRange::Kind::Keys: break;
    }
    const auto bound = [&](const std::optional<std::int64_t>& value, const char* comparison) {
        if (!value) return;
        // Bounds are joined by " and " with no spaces around the comparison: from 5, to 10 on "id"
        // gives "id>=? and id<?" with parameters 5 and 10.
        condition.sql += (condition.sql.empty() ? "" : " and ") + key + comparison + "?";
        condition.params.push_back(Param::integer(*value));
    };
    bound(range.from, ">=");
    bound(range.to, "<");
    // A Keys range open at both ends still leaves out null keys, which only NullKeys picks.
    if (condition.sql.empty()) condition.sql = key + " is not null";
    return condition;
}

void DeleteKeyRange(Connection& connection, const std::string& table, const std::string& key, const KeyRange& range) {
    const KeyCondition condition = ConditionFor(range, key);
    std::vector<BoundValue> values;
    for (const Param& param : condition.params) values.push_back(ValueOf(param));
    // With no condition, for AllRows, every row is deleted.
    connection.session().execute("Delete from " + table + (condition.sql.empty() ? "" : " where " + condition.sql),
                                 values);
}

}  // namespace dbaccess
