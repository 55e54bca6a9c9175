/*
 * Describes a table's columns by running the catalog query chosen by the product name in the
 * connection's traits, with the table's name as the query's one parameter. Each answer row becomes
 * one CatalogColumn: text answers are lowered, sizes are read through NumberAt, which turns null,
 * negative or over-2^31 answers into nothing, and the column is nullable when the server answers
 * "yes". For SQLite, whose query returns only the declaration, ReadDeclaration then replaces the
 * type, the unsigned flag and the sizes with what it parses from the declared text. A product with
 * no query throws before any statement is built.
 */
#include "dbaccess/ColumnCatalog.h"

#include <array>
#include <cctype>
#include <cstdlib>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "support/LetterCase.h"

namespace dbaccess {
namespace {

// Every catalog query answers in these columns, one row per column of the table (bound to its
// one parameter, the table's name), in the table's column order.
enum Answer { kName, kType, kDeclared, kLength, kPrecision, kScale, kFraction, kNullable, kKeyPosition };

// Pairs a product name with a query whose answer columns follow Answer; CatalogOf finds an entry
// only by an exact match of the name.
struct Catalog {
    const char* product;  // as ServerTraits names it
    const char* sql;
};

// MariaDB/MySQL and SQL Server report a "(max)" or unbounded length as -1 or a huge number,
// PostgreSQL as null; the reading below keeps lengths up to 2^31 and drops the rest.
constexpr std::array<Catalog, 4> kCatalogs{{
    {"MariaDB",
     "SELECT c.COLUMN_NAME, c.DATA_TYPE, c.COLUMN_TYPE, c.CHARACTER_MAXIMUM_LENGTH, c.NUMERIC_PRECISION, "
     "c.NUMERIC_SCALE, c.DATETIME_PRECISION, c.IS_NULLABLE, k.ORDINAL_POSITION "
     "FROM information_schema.COLUMNS c LEFT JOIN information_schema.KEY_COLUMN_USAGE k "
     "ON k.TABLE_SCHEMA = c.TABLE_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME AND k.COLUMN_NAME = c.COLUMN_NAME "
     "AND k.CONSTRAINT_NAME = 'PRIMARY' "
     "WHERE c.TABLE_SCHEMA = DATABASE() AND c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION"},
    {"PostgreSQL",
     "SELECT c.column_name, c.udt_name, c.data_type, c.character_maximum_length, c.numeric_precision, "
     "c.numeric_scale, c.datetime_precision, c.is_nullable, k.ordinal_position "
     "FROM information_schema.columns c LEFT JOIN information_schema.table_constraints t "
     "ON t.table_schema = c.table_schema AND t.table_name = c.table_name AND t.constraint_type = 'PRIMARY KEY' "
     "LEFT JOIN information_schema.key_column_usage k ON k.constraint_schema = t.constraint_schema "
     "AND k.constraint_name = t.constraint_name AND k.column_name = c.column_name "
     "WHERE c.table_schema = current_schema() AND c.table_name = ? ORDER BY c.ordinal_position"},
    {"Microsoft SQL Server",
     "SELECT c.COLUMN_NAME, c.DATA_TYPE, c.DATA_TYPE, c.CHARACTER_MAXIMUM_LENGTH, c.NUMERIC_PRECISION, "
     "c.NUMERIC_SCALE, c.DATETIME_PRECISION, c.IS_NULLABLE, k.ORDINAL_POSITION "
     "FROM INFORMATION_SCHEMA.COLUMNS c LEFT JOIN INFORMATION_SCHEMA.TABLE_CONSTRAINTS t "
     "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME AND t.CONSTRAINT_TYPE = 'PRIMARY KEY' "
     "LEFT JOIN INFORMATION_SCHEMA.KEY_COLUMN_USAGE k ON k.CONSTRAINT_SCHEMA = t.CONSTRAINT_SCHEMA "
     "AND k.CONSTRAINT_NAME = t.CONSTRAINT_NAME AND k.COLUMN_NAME = c.COLUMN_NAME "
     "WHERE c.TABLE_SCHEMA = SCHEMA_NAME() AND c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION"},
    // SQLite keeps the declaration only: its sizes are read out of it below.
    {"SQLite",
     "SELECT name, lower(type), type, NULL, NULL, NULL, NULL, CASE WHEN \"notnull\" = 0 THEN 'YES' ELSE 'NO' END, "
     "pk FROM pragma_table_info(?) ORDER BY cid"},
}};

// Scans kCatalogs first; "MySQL" has no entry of its own and takes the first entry's query. Any
// other name throws Error.
const Catalog& CatalogOf(const std::string& product) {
    for (const Catalog& catalog : kCatalogs)
        if (product == catalog.product) return catalog;
    if (product == "MySQL") return kCatalogs.front();
    throw Error("the columns of a " + product + " table cannot be described");
}

// Parses the column's text with strtoll in base 10. A null answer gives nothing, and so does any
// value below 0 or above 2^31: -1 and 4294967295 both become nothing, while 255 stays 255. Text
// that starts with no digits parses as 0 and is kept as 0.
std::optional<long long> NumberAt(Query& query, int column) {
    const Field& field = query.field(column);
    if (field.isNull()) return std::nullopt;
    const long long value = std::strtoll(field.asString().c_str(), nullptr, 10);
    if (value < 0 || value > (1LL << 31)) return std::nullopt;
    return value;
}

// Applies the same range as NumberAt, then narrows the value to int.
std::optional<int> SmallNumberAt(Query& query, int column) {
    const std::optional<long long> value = NumberAt(query, column);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// "decimal(12,2)" -> type "decimal", its numbers as length or precision and scale, or
// fraction digits: SQLite keeps no more than the declaration.
void ReadDeclaration(CatalogColumn& column) {
    // For example, "decimal(12,2)" gives type "decimal", length 12, precision 12, fraction digits
    // 12 and scale 2. "integer unsigned" gives type "integer", sets the unsigned flag and leaves
    // the sizes untouched.
    const std::string declared = support::Lower(column.declared);
    const std::size_t open = declared.find('(');
    std::string type = declared.substr(0, open);
    // Cuts the type at " unsigned" and drops everything after it.
    if (const std::size_t word = type.find(" unsigned"); word != std::string::npos) type.erase(word);
    while (!type.empty() && std::isspace(static_cast<unsigned char>(type.back()))) type.pop_back();
    column.type = type;
    column.isUnsigned = declared.find("unsigned") != std::string::npos;
    // With no parenthesis, the sizes stay as the query left them; the SQLite query answers NULL
    // for all of them.
    if (open == std::string::npos) return;
    char* end = nullptr;
    const long first = std::strtol(declared.c_str() + open + 1, &end, 10);
    // A parenthesis not followed by a number, such as "enum('a','b')", leaves the sizes unset.
    if (end == declared.c_str() + open + 1) return;
    // The declaration alone does not say which size its first number is, so it fills all three.
    // For example, "varchar(20)" sets length, precision and fraction digits to 20.
    column.length = first;
    column.precision = static_cast<int>(first);
    column.fractionDigits = static_cast<int>(first);
    // The scale comes from a second number after a comma; with one number it is 0.
    column.scale = *end == ',' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
}

}  // namespace

std::vector<CatalogColumn> DescribeColumns(Connection& connection, const std::string& table) {
    // The product name picks the query here and decides at the end of each row whether the
    // declaration is parsed.
    const std::string& product = connection.traits().product;
    const Catalog& catalog = CatalogOf(product);
    Query query(&connection);
    query.setSql(catalog.sql);
    // The table's name is bound as a parameter and is never spliced into the SQL.
    query.setParams({Param::text(table)});
    std::vector<CatalogColumn> columns;
    // Appends one column per answer row, in the catalog's order. A table with no rows in the
    // catalog gives an empty vector.
    for (query.open(); !query.eof(); query.next()) {
        CatalogColumn& column = columns.emplace_back();
        column.name = query.field(kName).asString();
        column.type = support::Lower(query.field(kType).asString());
        column.declared = support::Lower(query.field(kDeclared).asString());
        column.length = NumberAt(query, kLength);
        column.precision = SmallNumberAt(query, kPrecision);
        column.scale = SmallNumberAt(query, kScale);
        column.fractionDigits = SmallNumberAt(query, kFraction);
        // The SQLite query turns its notnull flag into 'YES' or 'NO' so that this one comparison
        // serves every server.
        column.nullable = support::Lower(query.field(kNullable).asString()) == "yes";
        // Reads the flag from the declared text. Where the declared answer is only the type name,
        // as in the SQL Server query, which selects DATA_TYPE twice, the flag stays false.
        column.isUnsigned = column.declared.find("unsigned") != std::string::npos;
        // A null position, where the LEFT JOIN found no primary-key row, becomes 0. SQLite's pk
        // answers 0 for columns outside the key.
        column.keyPosition = static_cast<int>(NumberAt(query, kKeyPosition).value_or(0));
        // Runs last, so the parsed sizes replace the nothing read from SQLite's NULL size answers.
        if (product == "SQLite") ReadDeclaration(column);
    }
    return columns;
}

}  // namespace dbaccess
