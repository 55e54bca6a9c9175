#pragma once
// A source column's type in terms every destination can be asked about: what values it holds
// (its kind) and how large they may be. Read from the source server's own type names by a table
// per server; the destination's type is then found in that destination's table (DestinationTypes).

#include <optional>
#include <string>

namespace dbaccess {
struct CatalogColumn;
}  // namespace dbaccess

namespace app {

enum class TypeKind {
    Boolean,
    TinyInt,  // 8 bits
    UnsignedTinyInt,
    SmallInt,  // 16 bits
    UnsignedSmallInt,
    MediumInt,  // 24 bits
    UnsignedMediumInt,
    Int,  // 32 bits
    UnsignedInt,
    BigInt,  // 64 bits
    UnsignedBigInt,
    Decimal,  // size: precision; scale
    Float,    // single precision
    Double,
    Char,     // size: characters, padded
    VarChar,  // size: characters
    Text,     // size: the largest length where the server tells one
    Binary,   // size: bytes, padded
    VarBinary,
    Blob,
    Date,
    Time,      // size: digits of the seconds' fraction
    DateTime,  // size: digits of the seconds' fraction
    DateTimeWithZone,
    Json,
    Uuid,
    Year,
    Enum,  // the declaration holds the values
    Set,
    Bits,  // size: bits
};

struct PortableType {
    TypeKind kind = TypeKind::Text;
    std::optional<long long> size;
    int scale = 0;
};

// The portable type of a column of the server `product` ("MariaDB", "PostgreSQL", ...), as
// ServerTraits names it; nothing when the server's type is not one the converter knows.
std::optional<PortableType> PortableTypeOf(const std::string& product, const dbaccess::CatalogColumn& column);

}  // namespace app
