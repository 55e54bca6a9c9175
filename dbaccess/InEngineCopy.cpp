/*
 * Plans and runs a copy of one table that the destination's server carries out itself as one
 * INSERT ... SELECT per key range. Plan pairs the destination's declared columns with the
 * source's, builds the statement texts and gathers the conditions under which source values come
 * across unchanged. Copy runs one part inside a transaction and savepoint on the destination,
 * while a second thread queries the source for a row breaking those conditions. The destination
 * session must reach the source as a sibling before each statement and leave it after.
 */
#include "dbaccess/InEngineCopy.h"

#include <future>

#include "dbaccess/Connection.h"
#include "dbaccess/Names.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

const char* const kSavepoint = "conv_in_engine";

// Only the first case-insensitive match counts, so a later column whose name differs only in
// letter case is never paired.
const DeclaredColumn* FirstNamed(const std::vector<DeclaredColumn>& columns, const std::string& name) {
    for (const DeclaredColumn& column : columns)
        if (SameName(column.name, name)) return &column;
    return nullptr;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    // The separator goes only between parts: {"a", "b"} with ", " gives "a, b", and no parts give
    // empty text.
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// Where the transaction of a refused copy was left; nothing of it is kept either way.
void Undo(Connection& destination) {
    // Each step swallows its error, so a failed savepoint rollback still lets the transaction
    // rollback run.
    try {
        destination.session().execute(std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint, {});
    } catch (const Error&) {
        // The transaction went with the error.
    }
    try {
        if (destination.inTransaction()) destination.rollback();
    } catch (const Error&) {
        // The connection is gone: nothing of the transaction is kept.
    }
}

}  // namespace

std::optional<InEngineCopy> InEngineCopy::Plan(Connection& source, Connection& destination, const std::string& table,
                                               const std::string& key) {
    // One statement cannot span two different engines.
    if (source.engineName() != destination.engineName()) return std::nullopt;
    InEngineCopy plan;
    plan.source_ = source.identity();
    Session& session = destination.session();
    // Reaching the sibling here only tests reachability and yields the prefixes naming each
    // database; copy reaches it again per part.
    const std::optional<SiblingNames> names = session.reachSibling(plan.source_);
    if (!names) return std::nullopt;
    session.leaveSibling();

    const std::vector<DeclaredColumn> from = source.session().declaredColumns(table);
    const std::vector<DeclaredColumn> to = session.declaredColumns(table);
    std::vector<std::string> targets, values, conditions;
    // Starts true only when both tables have as many columns; each matched column must then sit at
    // the same index.
    bool inOrder = from.size() == to.size();  // every column paired with the one in its place
    for (std::size_t i = 0; i < to.size(); ++i) {
        const DeclaredColumn& column = to[i];
        const DeclaredColumn* match = FirstNamed(from, column.name);
        if (!match) continue;  // left to its default, as the row path leaves it
        // Refused when declarations differ (compared ignoring letter case), when a NOT NULL column
        // would take a nullable one, or when the source column has no condition under which its
        // values come across alike; an empty condition means always alike.
        if (!SameName(match->declaration, column.declaration) || (column.notNull && !match->notNull) ||
            !match->unchangedWhen)
            return std::nullopt;
        inOrder = inOrder && match == &from[i];
        targets.push_back(destination.quoteIdentifier(column.name));
        values.push_back(source.quoteIdentifier(match->name));
        if (!match->unchangedWhen->empty()) conditions.push_back("(" + *match->unchangedWhen + ")");
    }
    if (targets.empty()) return std::nullopt;
    plan.table_ = table;
    plan.key_ = key;
    plan.fromTable_ = names->other + table;
    // Ends at FROM so copy can append a key range's WHERE.
    plan.insert_ = "INSERT INTO " + names->own + table + " (" + Joined(targets, ", ") + ") SELECT " +
                   Joined(values, ", ") + " FROM " + plan.fromTable_;
    // Rows copied as they are kept, which a server does fastest.
    plan.wholeInsert_ =
        inOrder ? "INSERT INTO " + names->own + table + " SELECT * FROM " + plan.fromTable_ : plan.insert_;
    // Empty when every pair's condition was empty, which later skips the concurrent check.
    plan.unchanged_ = Joined(conditions, " AND ");
    plan.wholeTables_ = names->wholeTables;
    return plan;
}

std::optional<InEngineCopy::Copied> InEngineCopy::copy(Connection& source, Connection& destination,
                                                       const KeyRange& range) const {
    const KeyCondition condition = ConditionFor(range, key_);
    std::vector<BoundValue> params;
    for (const Param& param : condition.params) params.push_back(ValueOf(param));
    // AllRows yields no condition, so the whole-table statement is run.
    const std::string where = condition.sql.empty() ? "" : " WHERE " + condition.sql;
    const bool keys = range.kind == KeyRange::Kind::Keys;

    // The source looks for a value not copied alike while the server copies.
    std::future<bool> unlike;
    // The lambda captures by reference; every return path below first calls valuesAlike, which
    // waits for this check.
    if (!unchanged_.empty()) unlike = std::async(std::launch::async, [&] { return holdsValueNotAlike(source, range); });
    const auto valuesAlike = [&] {
        try {
            // True when no check was started; a check that raised counts as not alike. After get
            // the future is no longer valid, so a second call returns true.
            return !unlike.valid() || !unlike.get();
        } catch (const Error&) {
            return false;
        }
    };

    Session& session = destination.session();
    try {
        // Failing to reach the source refuses the part, after waiting for the check.
        session.reachSibling(source_);
    } catch (const Error&) {
        valuesAlike();
        return std::nullopt;
    }
    std::optional<Copied> copied;
    try {
        destination.beginTransaction();
        // The savepoint lets Undo discard just this part's statements.
        session.execute(std::string("SAVEPOINT ") + kSavepoint, {});
        copied = Copied{session.execute(where.empty() ? wholeInsert_ : insert_ + where, params), std::nullopt};
        if (keys) {
            const std::unique_ptr<Cursor> largest =
                session.query("SELECT MAX(" + key_ + ") FROM " + fromTable_ + where, params, ReadMode::Buffered);
            if (const std::optional<Field> value = FirstValue(*largest)) copied->largestKey = value->asInt64();
        }
        // Commits only once the source reports no value copied unlike; otherwise the inserted rows
        // are discarded and the part is left to the row path.
        if (valuesAlike()) {
            session.execute(std::string("RELEASE SAVEPOINT ") + kSavepoint, {});
            destination.commit();
        } else {
            copied.reset();
            Undo(destination);
        }
    } catch (const Error&) {
        valuesAlike();
        copied.reset();
        Undo(destination);
    }
    try {
        session.leaveSibling();
    } catch (const Error&) {
        // Left reachable; the next copy reaches it again.
    }
    return copied;
}

// Whether a row of the part holds a value the row path would write otherwise.
bool InEngineCopy::holdsValueNotAlike(Connection& source, const KeyRange& range) const {
    // Queries the source table directly. With key "id", from and to bounds, the text is "SELECT 1
    // FROM t WHERE id>=? and id<? AND NOT ((c1) AND (c2)) LIMIT 1".
    const KeyCondition condition = ConditionFor(range, key_);
    std::vector<BoundValue> params;
    for (const Param& param : condition.params) params.push_back(ValueOf(param));
    const std::unique_ptr<Cursor> found = source.session().query(
        "SELECT 1 FROM " + table_ + " WHERE " + (condition.sql.empty() ? "" : condition.sql + " AND ") + "NOT (" +
            unchanged_ + ") LIMIT 1",
        params, ReadMode::Buffered);
    return FirstValue(*found).has_value();
}

}  // namespace dbaccess
