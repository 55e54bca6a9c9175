/*
 * Answers two questions for a MariaDB or MySQL session: whether another database is reachable on
 * the same server, and what each of a table's columns is declared as. MariaDbSibling compares two
 * identities only. MariaDbDeclaredColumns reads information_schema.COLUMNS and, for each column,
 * builds through UnchangedWhen the condition under which its values survive a round trip.
 * Timestamps depend on FixedTimeZone, which asks the session for its time zone.
 */
#include "dbaccess/mariadb/MariaDbSiblings.h"

#include <regex>

#include "dbaccess/Names.h"
#include "dbaccess/Value.h"

namespace dbaccess {
namespace {

// Whether the session's clock has no daylight saving time: a TIMESTAMP then reads as a local
// time that writes back to the same instant.
bool FixedTimeZone(Session& session) {
    const std::unique_ptr<Cursor> cursor =
        session.query("SELECT @@session.time_zone, @@system_time_zone", {}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    // With no row the zone counts as not fixed.
    if (!cursor->fetch(row)) return false;
    static const std::regex offset("[+-][0-9][0-9]:[0-9][0-9]");
    static const std::regex universal("UTC|GMT|Etc/UTC|Etc/GMT|Z");
    const std::string zone = row[0].asString();
    // Example: "+02:00" matches the offset pattern; "SYSTEM" counts only when the system zone is
    // one of the universal names, such as "UTC".
    return std::regex_match(zone, offset) || (zone == "SYSTEM" && std::regex_match(row[1].asString(), universal));
}

struct ColumnFacts {
    std::string dataType;     // DATA_TYPE, e.g. "bigint"
    std::string columnType;   // COLUMN_TYPE, e.g. "bigint(20) unsigned"
    long long fractions = 0;  // DATETIME_PRECISION
};

// Returns an SQL condition on value, an empty string for the types the whole pattern lists, and
// nullopt for any other type. Example: a datetime(3) column named d gives "MICROSECOND(`d`) = 0",
// while a datetime without fractions gives an empty condition.
std::optional<std::string> UnchangedWhen(const ColumnFacts& column, const std::string& value, bool fixedTimeZone) {
    static const std::regex whole(
        "tinyint|smallint|mediumint|int|year|float|double|decimal|date|char|varchar|"
        "tinytext|text|mediumtext|longtext|enum|set|binary|varbinary|tinyblob|blob|"
        "mediumblob|longblob");
    const std::string toTheSecond = column.fractions > 0 ? "MICROSECOND(" + value + ") = 0" : "";
    if (column.dataType == "bigint")
        return column.columnType.find("unsigned") == std::string::npos ? "" : value + " <= 9223372036854775807";
    // A timestamp is treated like a datetime only in a fixed time zone; otherwise it falls through
    // to the pattern, which does not list it, and gets nullopt.
    if (column.dataType == "datetime" || (column.dataType == "timestamp" && fixedTimeZone)) return toTheSecond;
    if (column.dataType == "time")
        return value + " >= '00:00:00' AND " + value + " < '24:00:00'" + (toTheSecond.empty() ? "" : " AND ") +
               toTheSecond;
    // regex_match needs the whole name to match, so "bigint" does not pass as "int" and "datetime"
    // does not pass as "date", and bit gets nullopt.
    if (std::regex_match(column.dataType, whole)) return "";
    return std::nullopt;
}

}  // namespace

std::optional<SiblingNames> MariaDbSibling(const DatabaseIdentity& own, const DatabaseIdentity& other) {
    // Only two server databases count as siblings, on the same server, port and data folder but
    // with different database names.
    if (own.kind != DatabaseIdentity::Kind::Server || other.kind != DatabaseIdentity::Kind::Server) return std::nullopt;
    if (own.server != other.server || own.port != other.port || own.dataFolder != other.dataFolder ||
        own.database == other.database)
        return std::nullopt;
    return SiblingNames{QuotedName(other.database, '`') + ".", "", false};
}

std::vector<DeclaredColumn> MariaDbDeclaredColumns(Session& session, const std::string& table) {
    const bool fixedTimeZone = FixedTimeZone(session);
    const std::unique_ptr<Cursor> cursor = session.query(
        "SELECT COLUMN_NAME, DATA_TYPE, COLUMN_TYPE, COALESCE(CHARACTER_SET_NAME, ''), COALESCE(COLLATION_NAME, ''),"
        " IS_NULLABLE, COALESCE(DATETIME_PRECISION, 0) FROM information_schema.COLUMNS"
        " WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION",
        {ValueOf(Param::text(table))}, ReadMode::Buffered);
    std::vector<Field> row = FieldsFor(*cursor);
    std::vector<DeclaredColumn> columns;
    while (cursor->fetch(row)) {
        // Columns 1, 2 and 6 hold DATA_TYPE, COLUMN_TYPE and DATETIME_PRECISION, the last made 0
        // by COALESCE where null.
        const ColumnFacts facts{row[1].asString(), row[2].asString(), row[6].asInt64()};
        DeclaredColumn& column = columns.emplace_back();
        column.name = row[0].asString();
        // Character set and collation are empty for columns without them, leaving bare spaces in
        // the declaration.
        column.declaration = facts.columnType + " " + row[3].asString() + " " + row[4].asString();
        column.notNull = row[5].asString() == "NO";
        column.unchangedWhen = UnchangedWhen(facts, QuotedName(column.name, '`'), fixedTimeZone);
    }
    return columns;
}

}  // namespace dbaccess
