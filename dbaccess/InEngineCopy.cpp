#include "dbaccess/InEngineCopy.h"

#include "dbaccess/Connection.h"
#include "dbaccess/Names.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

const char* const kSavepoint = "conv_in_engine";

const DeclaredColumn* FirstNamed(const std::vector<DeclaredColumn>& columns, const std::string& name) {
    for (const DeclaredColumn& column : columns)
        if (SameName(column.name, name)) return &column;
    return nullptr;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// Where the transaction of a refused copy was left; nothing of it is kept either way.
void Undo(Connection& destination) {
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
    if (source.engineName() != destination.engineName()) return std::nullopt;
    InEngineCopy plan;
    plan.source_ = source.identity();
    Session& session = destination.session();
    const std::optional<SiblingNames> names = session.reachSibling(plan.source_);
    if (!names) return std::nullopt;
    session.leaveSibling();

    const std::vector<DeclaredColumn> from = source.session().declaredColumns(table);
    const std::vector<DeclaredColumn> to = session.declaredColumns(table);
    std::vector<std::string> targets, values, conditions;
    for (const DeclaredColumn& column : to) {
        const DeclaredColumn* match = FirstNamed(from, column.name);
        if (!match) continue;  // left to its default, as the row path leaves it
        if (!SameName(match->declaration, column.declaration) || (column.notNull && !match->notNull) ||
            !match->unchangedWhen)
            return std::nullopt;
        targets.push_back(destination.quoteIdentifier(column.name));
        values.push_back(source.quoteIdentifier(match->name));
        if (!match->unchangedWhen->empty()) conditions.push_back("(" + *match->unchangedWhen + ")");
    }
    if (targets.empty()) return std::nullopt;
    plan.key_ = key;
    plan.fromTable_ = names->other + table;
    plan.insert_ = "INSERT INTO " + names->own + table + " (" + Joined(targets, ", ") + ") SELECT " +
                   Joined(values, ", ") + " FROM " + plan.fromTable_;
    plan.unchanged_ = Joined(conditions, " AND ");
    return plan;
}

std::optional<InEngineCopy::Copied> InEngineCopy::copy(Connection& destination, const KeyRange& range) const {
    const KeyCondition condition = ConditionFor(range, key_);
    std::vector<BoundValue> params;
    for (const Param& param : condition.params) params.push_back(ValueOf(param));
    const std::string rangeWhere = condition.sql.empty() ? "" : " WHERE " + condition.sql;
    std::string where = condition.sql;
    if (!unchanged_.empty()) where += (where.empty() ? "" : " AND ") + unchanged_;

    Session& session = destination.session();
    try {
        session.reachSibling(source_);
    } catch (const Error&) {
        return std::nullopt;
    }
    std::optional<Copied> copied;
    try {
        destination.beginTransaction();
        session.execute(std::string("SAVEPOINT ") + kSavepoint, {});
        const std::int64_t inserted = session.execute(insert_ + (where.empty() ? "" : " WHERE " + where), params);
        // The range's rows, counted: rows its values' conditions left out make it the row path's.
        const bool keys = range.kind == KeyRange::Kind::Keys;
        const std::unique_ptr<Cursor> count = session.query(
            "SELECT COUNT(*)" + (keys ? ", MAX(" + key_ + ")" : std::string()) + " FROM " + fromTable_ + rangeWhere,
            params, ReadMode::Buffered);
        std::vector<Field> row = FieldsFor(*count);
        if (count->fetch(row) && row[0].asInt64() == inserted) {
            copied = Copied{inserted, keys && !row[1].isNull() ? std::optional(row[1].asInt64()) : std::nullopt};
            session.execute(std::string("RELEASE SAVEPOINT ") + kSavepoint, {});
            destination.commit();
        } else {
            Undo(destination);
        }
    } catch (const Error&) {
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

}  // namespace dbaccess
