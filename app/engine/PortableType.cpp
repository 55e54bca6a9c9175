/*
 * Turns a source column's catalog entry into a PortableType by looking the server and the type up
 * in one table of source types. PortableTypeOf tries the column's whole declaration first and then
 * its type name, so entries such as tinyint(1) take precedence over tinyint. It then switches to
 * the unsigned kind for unsigned integer columns. Last, it takes the size from whichever catalog
 * number the matched entry names.
 */
#include "app/engine/PortableType.h"

#include "dbaccess/ColumnCatalog.h"

namespace app {
namespace {

// Which of the catalog's numbers is the portable type's size.
enum class SizeFrom { Nothing, Length, Precision, Fraction };

// One row of the lookup: the server as PortableTypeOf spells it after folding MySQL into MariaDB,
// the text compared with the column, the kind it yields, and which catalog number becomes the
// size.
struct SourceType {
    const char* product;
    const char* name;  // a declaration ("tinyint(1)") or the server's type name ("varchar")
    TypeKind kind;
    // Length for character and binary types, Precision for exact numerics and MariaDB bit,
    // Fraction for times and date-times; Nothing leaves the size empty.
    SizeFrom size;
};

using K = TypeKind;
using S = SizeFrom;

// MySQL reads as MariaDB. A declaration matches before a type name. MariaDB and SQLite give a
// char value without trailing blanks, so it goes into a varchar: a char there would pad it.
constexpr SourceType kSourceTypes[] = {
    {"MariaDB", "tinyint(1)", K::Boolean, S::Nothing},
    {"MariaDB", "bit(1)", K::Boolean, S::Nothing},
    {"MariaDB", "tinyint", K::TinyInt, S::Nothing},
    {"MariaDB", "smallint", K::SmallInt, S::Nothing},
    {"MariaDB", "mediumint", K::MediumInt, S::Nothing},
    {"MariaDB", "int", K::Int, S::Nothing},
    {"MariaDB", "bigint", K::BigInt, S::Nothing},
    {"MariaDB", "decimal", K::Decimal, S::Precision},
    {"MariaDB", "float", K::Float, S::Nothing},
    {"MariaDB", "double", K::Double, S::Nothing},
    {"MariaDB", "char", K::VarChar, S::Length},
    {"MariaDB", "varchar", K::VarChar, S::Length},
    {"MariaDB", "tinytext", K::Text, S::Length},
    {"MariaDB", "text", K::Text, S::Length},
    {"MariaDB", "mediumtext", K::Text, S::Length},
    {"MariaDB", "longtext", K::Text, S::Length},
    {"MariaDB", "json", K::Json, S::Nothing},
    {"MariaDB", "binary", K::Binary, S::Length},
    {"MariaDB", "varbinary", K::VarBinary, S::Length},
    {"MariaDB", "tinyblob", K::Blob, S::Length},
    {"MariaDB", "blob", K::Blob, S::Length},
    {"MariaDB", "mediumblob", K::Blob, S::Length},
    {"MariaDB", "longblob", K::Blob, S::Length},
    {"MariaDB", "date", K::Date, S::Nothing},
    {"MariaDB", "time", K::Time, S::Fraction},
    {"MariaDB", "datetime", K::DateTime, S::Fraction},
    {"MariaDB", "timestamp", K::DateTime, S::Fraction},
    {"MariaDB", "year", K::Year, S::Nothing},
    {"MariaDB", "uuid", K::Uuid, S::Nothing},
    {"MariaDB", "enum", K::Enum, S::Nothing},
    {"MariaDB", "set", K::Set, S::Nothing},
    {"MariaDB", "bit", K::Bits, S::Precision},

    {"PostgreSQL", "bool", K::Boolean, S::Nothing},
    {"PostgreSQL", "int2", K::SmallInt, S::Nothing},
    {"PostgreSQL", "int4", K::Int, S::Nothing},
    {"PostgreSQL", "int8", K::BigInt, S::Nothing},
    {"PostgreSQL", "numeric", K::Decimal, S::Precision},
    {"PostgreSQL", "float4", K::Float, S::Nothing},
    {"PostgreSQL", "float8", K::Double, S::Nothing},
    {"PostgreSQL", "bpchar", K::Char, S::Length},
    {"PostgreSQL", "varchar", K::VarChar, S::Length},
    {"PostgreSQL", "text", K::Text, S::Nothing},
    {"PostgreSQL", "bytea", K::Blob, S::Nothing},
    {"PostgreSQL", "date", K::Date, S::Nothing},
    {"PostgreSQL", "time", K::Time, S::Fraction},
    {"PostgreSQL", "timestamp", K::DateTime, S::Fraction},
    {"PostgreSQL", "timestamptz", K::DateTimeWithZone, S::Fraction},
    {"PostgreSQL", "json", K::Json, S::Nothing},
    {"PostgreSQL", "jsonb", K::Json, S::Nothing},
    {"PostgreSQL", "uuid", K::Uuid, S::Nothing},

    {"Microsoft SQL Server", "bit", K::Boolean, S::Nothing},
    {"Microsoft SQL Server", "tinyint", K::UnsignedTinyInt, S::Nothing},
    {"Microsoft SQL Server", "smallint", K::SmallInt, S::Nothing},
    {"Microsoft SQL Server", "int", K::Int, S::Nothing},
    {"Microsoft SQL Server", "bigint", K::BigInt, S::Nothing},
    {"Microsoft SQL Server", "decimal", K::Decimal, S::Precision},
    {"Microsoft SQL Server", "numeric", K::Decimal, S::Precision},
    {"Microsoft SQL Server", "money", K::Decimal, S::Precision},
    {"Microsoft SQL Server", "smallmoney", K::Decimal, S::Precision},
    {"Microsoft SQL Server", "real", K::Float, S::Nothing},
    {"Microsoft SQL Server", "float", K::Double, S::Nothing},
    {"Microsoft SQL Server", "char", K::Char, S::Length},
    {"Microsoft SQL Server", "nchar", K::Char, S::Length},
    {"Microsoft SQL Server", "varchar", K::VarChar, S::Length},
    {"Microsoft SQL Server", "nvarchar", K::VarChar, S::Length},
    {"Microsoft SQL Server", "text", K::Text, S::Nothing},
    {"Microsoft SQL Server", "ntext", K::Text, S::Nothing},
    {"Microsoft SQL Server", "binary", K::Binary, S::Length},
    {"Microsoft SQL Server", "varbinary", K::VarBinary, S::Length},
    {"Microsoft SQL Server", "image", K::Blob, S::Nothing},
    {"Microsoft SQL Server", "date", K::Date, S::Nothing},
    {"Microsoft SQL Server", "time", K::Time, S::Fraction},
    {"Microsoft SQL Server", "smalldatetime", K::DateTime, S::Fraction},
    {"Microsoft SQL Server", "datetime", K::DateTime, S::Fraction},
    {"Microsoft SQL Server", "datetime2", K::DateTime, S::Fraction},
    {"Microsoft SQL Server", "datetimeoffset", K::DateTimeWithZone, S::Fraction},
    {"Microsoft SQL Server", "uniqueidentifier", K::Uuid, S::Nothing},

    // SQLite keeps any integer in 64 bits, whatever the declaration says.
    {"SQLite", "integer", K::BigInt, S::Nothing},
    {"SQLite", "int", K::BigInt, S::Nothing},
    {"SQLite", "bigint", K::BigInt, S::Nothing},
    {"SQLite", "mediumint", K::BigInt, S::Nothing},
    {"SQLite", "smallint", K::BigInt, S::Nothing},
    {"SQLite", "tinyint", K::BigInt, S::Nothing},
    {"SQLite", "boolean", K::Boolean, S::Nothing},
    {"SQLite", "bool", K::Boolean, S::Nothing},
    {"SQLite", "numeric", K::Decimal, S::Precision},
    {"SQLite", "decimal", K::Decimal, S::Precision},
    {"SQLite", "real", K::Double, S::Nothing},
    {"SQLite", "double", K::Double, S::Nothing},
    {"SQLite", "double precision", K::Double, S::Nothing},
    {"SQLite", "float", K::Double, S::Nothing},
    {"SQLite", "char", K::VarChar, S::Length},
    {"SQLite", "character", K::VarChar, S::Length},
    {"SQLite", "nchar", K::VarChar, S::Length},
    {"SQLite", "varchar", K::VarChar, S::Length},
    {"SQLite", "nvarchar", K::VarChar, S::Length},
    {"SQLite", "text", K::Text, S::Nothing},
    {"SQLite", "clob", K::Text, S::Nothing},
    {"SQLite", "blob", K::Blob, S::Nothing},
    {"SQLite", "date", K::Date, S::Nothing},
    {"SQLite", "time", K::Time, S::Fraction},
    {"SQLite", "datetime", K::DateTime, S::Fraction},
    {"SQLite", "timestamp", K::DateTime, S::Fraction},
    {"SQLite", "json", K::Json, S::Nothing},
    {"SQLite", "uuid", K::Uuid, S::Nothing},
};

// Where the server tells none: a seconds' fraction of microseconds, which every destination with
// fractions holds.
constexpr int kDefaultFractionDigits = 6;

// A linear scan with exact, case-sensitive comparison that returns the first matching row, or
// nullptr. A declaration such as int(11) matches no row here and so falls back to the type name.
const SourceType* Find(const std::string& product, const std::string& name) {
    for (const SourceType& type : kSourceTypes)
        if (product == type.product && name == type.name) return &type;
    return nullptr;
}

// Only these five kinds have an unsigned partner; Boolean, Decimal and every other kind keep their
// kind when a column is marked unsigned.
bool IsSignedInteger(TypeKind kind) {
    return kind == K::TinyInt || kind == K::SmallInt || kind == K::MediumInt || kind == K::Int || kind == K::BigInt;
}

// Each signed integer kind is followed by its unsigned one.
TypeKind UnsignedOf(TypeKind kind) { return static_cast<TypeKind>(static_cast<int>(kind) + 1); }

// A character or binary type without a length is unbounded.
TypeKind UnboundedOf(TypeKind kind) {
    // Example: a varchar with no length becomes Text, a varbinary with none becomes Blob; any
    // other kind passes through unchanged.
    if (kind == K::Char || kind == K::VarChar) return K::Text;
    if (kind == K::Binary || kind == K::VarBinary) return K::Blob;
    return kind;
}

}  // namespace

std::optional<PortableType> PortableTypeOf(const std::string& product, const dbaccess::CatalogColumn& column) {
    const std::string server = product == "MySQL" ? "MariaDB" : product;
    // The declaration is tried first so that tinyint(1) or bit(1) becomes Boolean rather than the
    // integer or bit kind of its type name.
    const SourceType* source = Find(server, column.declared);
    if (!source) source = Find(server, column.type);
    if (!source) return std::nullopt;
    // Starts with no size and a scale of 0; only the Precision case sets a scale.
    PortableType type{source->kind, std::nullopt, 0};
    // Example: MariaDB int with isUnsigned becomes UnsignedInt. SQL Server tinyint is already
    // UnsignedTinyInt and is not a signed kind, so it stays as it is.
    if (column.isUnsigned && IsSignedInteger(type.kind)) type.kind = UnsignedOf(type.kind);
    switch (source->size) {
        case S::Nothing: break;
        case S::Length:
            type.size = column.length;
            // A length missing from the catalog widens the kind instead of inventing a bound: a
            // char without one becomes Text.
            if (!type.size) type.kind = UnboundedOf(type.kind);
            break;
        case S::Precision:
            type.size = column.precision;
            // A missing scale counts as 0, an integer-valued decimal; the precision may stay
            // empty.
            type.scale = column.scale.value_or(0);
            break;
        // Example: a timestamp whose server reports no fraction digits becomes DateTime of size 6.
        case S::Fraction: type.size = column.fractionDigits.value_or(kDefaultFractionDigits); break;
    }
    return type;
}

}  // namespace app
