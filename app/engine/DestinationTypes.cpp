/*
 * Chooses the destination column type for a source column. DestinationType first tries the
 * --map-type rules that ParseTypeRule reads, matched against the source's type name or its full
 * declaration, the rule given last winning. Failing that, it turns the column into a portable kind
 * and size through PortableTypeOf, and DestinationTypeOf looks that pair up in the rule table for
 * the destination server, filling the size, scale and declaration into the chosen text. An empty
 * result means the column has no type for that destination.
 */
#include "app/engine/DestinationTypes.h"

#include <stdexcept>

#include "dbaccess/ColumnCatalog.h"
#include "support/LetterCase.h"

namespace app {
namespace {

// How a rule's size limit reads.
constexpr long long kAnySize = 0;      // any size, told or not
// With this limit a rule serves only columns of unknown size: SQLite's Decimal of size 10 gets
// DECIMAL(10,s), one with no size skips the first rule and gets NUMERIC, and one of size 20 fails
// both and gets TEXT.
constexpr long long kUntoldSize = -1;  // only where the source tells no size

// One row of the table below, tying a destination product and a portable kind to the type text to
// write. Several rows for the same pair are tried top to bottom, each with its own size limit.
struct DestinationRule {
    const char* product;
    TypeKind kind;
    // "{n}" stands for the size, "{s}" for the scale, "{declared}" for the source's declaration.
    const char* type;
    // The largest size the type holds; or kAnySize, kUntoldSize.
    long long upTo = kAnySize;
};

using K = TypeKind;

// For each destination and kind, the first rule whose size limit holds the column's size
// counts; a kind without a rule that holds it has no faithful counterpart there. Texts go into
// SQL Server as nvarchar, never cut to a code page. SQLite keeps exact digits beyond a double's
// fifteen as TEXT, since its numeric columns turn them into doubles; its INTEGER is signed 64
// bits, yet an unsigned bigint goes there (most are keys, and a key must stay a number): a value
// past 2^63 - 1 would become a double, which --verify reports.
constexpr DestinationRule kDestinationRules[] = {
    {"SQLite", K::Boolean, "BOOLEAN"},
    {"SQLite", K::TinyInt, "INTEGER"},
    {"SQLite", K::UnsignedTinyInt, "INTEGER"},
    {"SQLite", K::SmallInt, "INTEGER"},
    {"SQLite", K::UnsignedSmallInt, "INTEGER"},
    {"SQLite", K::MediumInt, "INTEGER"},
    {"SQLite", K::UnsignedMediumInt, "INTEGER"},
    {"SQLite", K::Int, "INTEGER"},
    {"SQLite", K::UnsignedInt, "INTEGER"},
    {"SQLite", K::BigInt, "INTEGER"},
    {"SQLite", K::UnsignedBigInt, "INTEGER"},
    {"SQLite", K::Decimal, "DECIMAL({n},{s})", 15},
    {"SQLite", K::Decimal, "NUMERIC", kUntoldSize},
    {"SQLite", K::Decimal, "TEXT"},
    {"SQLite", K::Float, "REAL"},
    {"SQLite", K::Double, "REAL"},
    {"SQLite", K::Char, "CHAR({n})"},
    {"SQLite", K::VarChar, "VARCHAR({n})"},
    {"SQLite", K::Text, "TEXT"},
    {"SQLite", K::Binary, "BLOB"},
    {"SQLite", K::VarBinary, "BLOB"},
    {"SQLite", K::Blob, "BLOB"},
    {"SQLite", K::Date, "DATE"},
    {"SQLite", K::Time, "TIME"},
    {"SQLite", K::DateTime, "DATETIME"},
    {"SQLite", K::Json, "TEXT"},
    {"SQLite", K::Uuid, "TEXT"},
    {"SQLite", K::Year, "INTEGER"},

    {"MariaDB", K::Boolean, "tinyint(1)"},
    {"MariaDB", K::TinyInt, "tinyint"},
    {"MariaDB", K::UnsignedTinyInt, "tinyint unsigned"},
    {"MariaDB", K::SmallInt, "smallint"},
    {"MariaDB", K::UnsignedSmallInt, "smallint unsigned"},
    {"MariaDB", K::MediumInt, "mediumint"},
    {"MariaDB", K::UnsignedMediumInt, "mediumint unsigned"},
    {"MariaDB", K::Int, "int"},
    {"MariaDB", K::UnsignedInt, "int unsigned"},
    {"MariaDB", K::BigInt, "bigint"},
    {"MariaDB", K::UnsignedBigInt, "bigint unsigned"},
    {"MariaDB", K::Decimal, "decimal({n},{s})", 65},
    {"MariaDB", K::Float, "float"},
    {"MariaDB", K::Double, "double"},
    {"MariaDB", K::Char, "char({n})", 255},
    {"MariaDB", K::Char, "varchar({n})", 16383},
    {"MariaDB", K::Char, "longtext"},
    {"MariaDB", K::VarChar, "varchar({n})", 16383},
    {"MariaDB", K::VarChar, "longtext"},
    {"MariaDB", K::Text, "text", 65535},
    {"MariaDB", K::Text, "mediumtext", 16777215},
    {"MariaDB", K::Text, "longtext"},
    {"MariaDB", K::Binary, "binary({n})", 255},
    {"MariaDB", K::Binary, "varbinary({n})", 8000},
    {"MariaDB", K::Binary, "longblob"},
    {"MariaDB", K::VarBinary, "varbinary({n})", 8000},
    {"MariaDB", K::VarBinary, "longblob"},
    {"MariaDB", K::Blob, "blob", 65535},
    {"MariaDB", K::Blob, "mediumblob", 16777215},
    {"MariaDB", K::Blob, "longblob"},
    {"MariaDB", K::Date, "date"},
    {"MariaDB", K::Time, "time({n})", 6},
    {"MariaDB", K::DateTime, "datetime({n})", 6},
    {"MariaDB", K::Json, "json"},
    {"MariaDB", K::Uuid, "uuid"},
    {"MariaDB", K::Year, "year"},
    {"MariaDB", K::Enum, "{declared}"},
    {"MariaDB", K::Set, "{declared}"},
    {"MariaDB", K::Bits, "bit({n})", 64},

    {"PostgreSQL", K::Boolean, "boolean"},
    {"PostgreSQL", K::TinyInt, "smallint"},
    {"PostgreSQL", K::UnsignedTinyInt, "smallint"},
    {"PostgreSQL", K::SmallInt, "smallint"},
    {"PostgreSQL", K::UnsignedSmallInt, "integer"},
    {"PostgreSQL", K::MediumInt, "integer"},
    {"PostgreSQL", K::UnsignedMediumInt, "integer"},
    {"PostgreSQL", K::Int, "integer"},
    {"PostgreSQL", K::UnsignedInt, "bigint"},
    {"PostgreSQL", K::BigInt, "bigint"},
    {"PostgreSQL", K::UnsignedBigInt, "numeric(20)"},
    {"PostgreSQL", K::Decimal, "numeric({n},{s})", 1000},
    {"PostgreSQL", K::Decimal, "numeric"},
    {"PostgreSQL", K::Float, "real"},
    {"PostgreSQL", K::Double, "double precision"},
    {"PostgreSQL", K::Char, "char({n})", 10485760},
    {"PostgreSQL", K::Char, "text"},
    {"PostgreSQL", K::VarChar, "varchar({n})", 10485760},
    {"PostgreSQL", K::VarChar, "text"},
    {"PostgreSQL", K::Text, "text"},
    {"PostgreSQL", K::Binary, "bytea"},
    {"PostgreSQL", K::VarBinary, "bytea"},
    {"PostgreSQL", K::Blob, "bytea"},
    {"PostgreSQL", K::Date, "date"},
    {"PostgreSQL", K::Time, "time({n})", 6},
    {"PostgreSQL", K::DateTime, "timestamp({n})", 6},
    {"PostgreSQL", K::DateTimeWithZone, "timestamptz({n})", 6},
    {"PostgreSQL", K::Json, "json"},
    {"PostgreSQL", K::Uuid, "uuid"},
    {"PostgreSQL", K::Year, "smallint"},

    {"Microsoft SQL Server", K::Boolean, "bit"},
    {"Microsoft SQL Server", K::TinyInt, "smallint"},
    {"Microsoft SQL Server", K::UnsignedTinyInt, "tinyint"},
    {"Microsoft SQL Server", K::SmallInt, "smallint"},
    {"Microsoft SQL Server", K::UnsignedSmallInt, "int"},
    {"Microsoft SQL Server", K::MediumInt, "int"},
    {"Microsoft SQL Server", K::UnsignedMediumInt, "int"},
    {"Microsoft SQL Server", K::Int, "int"},
    {"Microsoft SQL Server", K::UnsignedInt, "bigint"},
    {"Microsoft SQL Server", K::BigInt, "bigint"},
    {"Microsoft SQL Server", K::UnsignedBigInt, "numeric(20)"},
    {"Microsoft SQL Server", K::Decimal, "decimal({n},{s})", 38},
    {"Microsoft SQL Server", K::Float, "real"},
    {"Microsoft SQL Server", K::Double, "float"},
    {"Microsoft SQL Server", K::Char, "nchar({n})", 4000},
    {"Microsoft SQL Server", K::Char, "nvarchar(max)"},
    {"Microsoft SQL Server", K::VarChar, "nvarchar({n})", 4000},
    {"Microsoft SQL Server", K::VarChar, "nvarchar(max)"},
    {"Microsoft SQL Server", K::Text, "nvarchar(max)"},
    {"Microsoft SQL Server", K::Binary, "binary({n})", 8000},
    {"Microsoft SQL Server", K::Binary, "varbinary(max)"},
    {"Microsoft SQL Server", K::VarBinary, "varbinary({n})", 8000},
    {"Microsoft SQL Server", K::VarBinary, "varbinary(max)"},
    {"Microsoft SQL Server", K::Blob, "varbinary(max)"},
    {"Microsoft SQL Server", K::Date, "date"},
    {"Microsoft SQL Server", K::Time, "time({n})", 7},
    {"Microsoft SQL Server", K::DateTime, "datetime2({n})", 7},
    {"Microsoft SQL Server", K::DateTimeWithZone, "datetimeoffset({n})", 7},
    {"Microsoft SQL Server", K::Json, "nvarchar(max)"},
    {"Microsoft SQL Server", K::Uuid, "uniqueidentifier"},
    {"Microsoft SQL Server", K::Year, "smallint"},
};

// A positive limit holds only a told size no greater than it, so a column of unknown size passes
// over every sized rule. For example, a MariaDB Char with no size skips char({n}) and varchar({n})
// and gets longtext.
bool Holds(const DestinationRule& rule, const std::optional<long long>& size) {
    if (rule.upTo == kAnySize) return true;
    if (rule.upTo == kUntoldSize) return !size;
    return size && *size <= rule.upTo;
}

// The search resumes just past the inserted value, so a value that itself contains the mark is not
// replaced again. A mark absent from the text leaves it unchanged.
void ReplaceAll(std::string& text, const std::string& mark, const std::string& value) {
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
        text.replace(at, mark.size(), value);
}

// Only spaces and tabs at the two ends go. Text that is all blanks gives an empty string, which
// ParseTypeRule then refuses.
std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// Splits at the first '=' only, so the destination side may itself hold '=' signs. Both sides are
// trimmed; the source side also passes through support::Lower while the destination side keeps its
// letters as given. An empty side on either end throws the same message as a missing '='.
TypeRule ParseTypeRule(const std::string& text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        throw std::invalid_argument("--map-type needs SOURCE_TYPE=DESTINATION_TYPE, not '" + text + "'");
    TypeRule rule{support::Lower(Trimmed(text.substr(0, equals))), Trimmed(text.substr(equals + 1))};
    if (rule.sourceType.empty() || rule.destinationType.empty())
        throw std::invalid_argument("--map-type needs SOURCE_TYPE=DESTINATION_TYPE, not '" + text + "'");
    return rule;
}

// Walks the whole table in order and returns the first rule that matches server, kind and size.
// For example, a PostgreSQL Decimal of size 12 and scale 2 gives numeric(12,2), while size 1200
// fails the 1000 limit and falls to plain numeric.
std::optional<std::string> DestinationTypeOf(const std::string& destinationProduct, const PortableType& type,
                                             const std::string& declared) {
    // A MySQL destination uses the MariaDB rows. Any other product name must equal a rule's
    // product exactly, or the loop finds nothing and no type is returned.
    const std::string server = destinationProduct == "MySQL" ? "MariaDB" : destinationProduct;
    for (const DestinationRule& rule : kDestinationRules) {
        if (server != rule.product || rule.kind != type.kind || !Holds(rule, type.size)) continue;
        std::string text = rule.type;
        // {n} is replaced only when the portable type tells a size. {s} and {declared} are
        // replaced whenever the chosen text holds them, from type.scale and the source's
        // declaration.
        if (type.size) ReplaceAll(text, "{n}", std::to_string(*type.size));
        ReplaceAll(text, "{s}", std::to_string(type.scale));
        ReplaceAll(text, "{declared}", declared);
        return text;
    }
    return std::nullopt;
}

// The user's rules are searched from last to first, so when two --map-type rules name the same
// source type, the later one wins. A rule matches on the catalog's type name or on the column's
// full declaration, compared exactly as stored.
std::optional<std::string> DestinationType(const std::string& sourceProduct, const std::string& destinationProduct,
                                           const dbaccess::CatalogColumn& column, const std::vector<TypeRule>& rules) {
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule)
        if (rule->sourceType == column.type || rule->sourceType == column.declared) return rule->destinationType;
    // With no user rule matching, a column that PortableTypeOf cannot place gets no type, before
    // any destination rule is looked at.
    const std::optional<PortableType> type = PortableTypeOf(sourceProduct, column);
    if (!type) return std::nullopt;
    return DestinationTypeOf(destinationProduct, *type, column.declared);
}

}  // namespace app
