#include "dbaccess/odbc/BulkCopy.h"

// odbcss.h needs size_t and the ODBC types before it.
#include <cstddef>

#include "dbaccess/odbc/OdbcCall.h"
#define TDSODBC_BCP
#include <odbcss.h>

#include <algorithm>
#include <cstring>

#include "dbaccess/ErrorKinds.h"

namespace dbaccess {
namespace {

// The driver keeps a value of at most this many bytes in its own buffer.
constexpr std::size_t kLargestLoadedValue = 4096;
// Each value travels with its length (or -1 for NULL) before it, in a buffer of its column's.
constexpr int kPrefixBytes = 8;
// A load by default gives a NULL the column's default and checks neither CHECK constraints nor
// triggers: these make it write what an INSERT of the same row writes.
const char* const kInsertLikeHints = "KEEP_NULLS, CHECK_CONSTRAINTS, FIRE_TRIGGERS";
// Declared sizes above these are the (max) types, of any length.
constexpr std::uint64_t kLargestBoundedBytes = 8000;

bool IsWideText(int sqlType) { return sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR || sqlType == SQL_WLONGVARCHAR; }

bool Bounded(const ColumnInfo& column) { return column.size > 0 && column.size <= kLargestBoundedBytes; }

// UTF-16 units of UTF-8 text: one a character, two for one beyond the basic plane.
std::size_t Utf16Units(const std::string& text) {
    std::size_t units = 0;
    for (const unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++units;  // a character starts
        if ((c & 0xF8) == 0xF0) ++units;  // four bytes: a surrogate pair
    }
    return units;
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IntegerFits(const ColumnInfo& column, std::int64_t value) {
    switch (column.sqlType) {
        case SQL_BIT: return value == 0 || value == 1;
        case SQL_TINYINT: return value >= 0 && value <= 255;
        case SQL_SMALLINT: return value >= -32768 && value <= 32767;
        case SQL_INTEGER: return value >= INT32_MIN && value <= INT32_MAX;
        default: return true;
    }
}

// The digits of a decimal text before its point fit the column's precision less its scale.
bool DecimalFits(const ColumnInfo& column, const std::string& text) {
    std::size_t digits = 0;
    bool leading = true;
    for (const char c : text) {
        if (c == '.') break;
        if (c < '0' || c > '9' || (leading && c == '0')) continue;
        leading = false;
        ++digits;
    }
    return column.size == 0 || digits + static_cast<std::size_t>(column.digits) <= column.size;
}

// Whether the driver takes the value into the column as the server would: never cut, never
// refused halfway through a row. Other values go by INSERT, where the server decides.
bool Loadable(const ColumnInfo& column, const BoundValue& value) {
    if (value.null) return column.nullable;
    const std::string& bytes = value.storage.bytes;
    switch (value.type.type) {
        case FieldType::Integer: return IntegerFits(column, value.storage.integer);
        case FieldType::Float: return true;
        case FieldType::Decimal: return DecimalFits(column, bytes);
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            // Within what SQL Server's oldest date-time types hold, whichever the column is.
            return value.storage.stamp.year >= 1900 && value.storage.stamp.year <= 2078;
        case FieldType::Bytes:
        case FieldType::LongBytes:
            return bytes.size() <= kLargestLoadedValue && (!Bounded(column) || bytes.size() <= column.size);
        default:
            if (IsWideText(column.sqlType)) {
                const std::size_t units = Utf16Units(bytes);
                return 2 * units <= kLargestLoadedValue && (!Bounded(column) || units <= column.size);
            }
            // The driver converts narrow text to the server's code page, where only ASCII is sure.
            return IsAscii(bytes) && bytes.size() <= kLargestLoadedValue &&
                   (!Bounded(column) || bytes.size() <= column.size);
    }
}

// The driver's type for a value's bytes.
int HostType(FieldType type) {
    switch (type) {
        case FieldType::Integer: return BCP_TYPE_SQLINT8;
        case FieldType::Float: return BCP_TYPE_SQLFLT8;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: return BCP_TYPE_SQLDATETIME2;
        case FieldType::Bytes:
        case FieldType::LongBytes: return BCP_TYPE_SQLVARBINARY;
        default: return BCP_TYPE_SQLCHAR;  // texts and decimals, the driver converting them
    }
}

// One column's buffer: the value's length, then its bytes. A char(n) value goes at its full
// width, padded with blanks as the server stores it (a shorter one is refused by some servers
// that speak SQL Server's protocol).
class ColumnBuffer {
public:
    explicit ColumnBuffer(const ColumnInfo& column)
        : bytes_(kPrefixBytes + std::max(kLargestLoadedValue, sizeof(Timestamp))),
          padTo_(column.sqlType == SQL_CHAR && Bounded(column) ? column.size : 0) {}
    unsigned char* data() { return reinterpret_cast<unsigned char*>(bytes_.data()); }

    void put(const BoundValue& value) {
        const Field::Storage& storage = value.storage;
        std::int64_t length = SQL_NULL_DATA;
        if (!value.null) {
            switch (value.type.type) {
                case FieldType::Integer: length = copy(&storage.integer, sizeof storage.integer); break;
                case FieldType::Float: length = copy(&storage.real, sizeof storage.real); break;
                case FieldType::Date:
                case FieldType::Time:
                case FieldType::DateTime: length = copy(&storage.stamp, sizeof storage.stamp); break;
                default: length = copy(storage.bytes.data(), storage.bytes.size());
            }
        }
        if (length >= 0 && static_cast<std::uint64_t>(length) < padTo_) {
            std::memset(bytes_.data() + kPrefixBytes + length, ' ', padTo_ - static_cast<std::uint64_t>(length));
            length = static_cast<std::int64_t>(padTo_);
        }
        std::memcpy(bytes_.data(), &length, kPrefixBytes);
    }

private:
    std::int64_t copy(const void* from, std::size_t size) {
        std::memcpy(bytes_.data() + kPrefixBytes, from, size);
        return static_cast<std::int64_t>(size);
    }
    std::vector<char> bytes_;
    std::uint64_t padTo_;
};

}  // namespace

void AllowBulkCopies(SQLHDBC dbc) {
    Check(SQLSetConnectAttr(dbc, SQL_COPT_SS_BCP, reinterpret_cast<SQLPOINTER>(SQL_BCP_ON), SQL_IS_INTEGER),
          SQL_HANDLE_DBC, dbc, "allowing bulk copies");
}

OdbcBulkCopy::OdbcBulkCopy(SQLHDBC dbc, std::shared_ptr<OdbcLink> link, std::string table,
                           std::vector<ColumnInfo> columns, std::unique_ptr<Statement> insert)
    : dbc_(dbc),
      link_(std::move(link)),
      table_(std::move(table)),
      columns_(std::move(columns)),
      insert_(std::move(insert)) {}

bool OdbcBulkCopy::runMany(const std::vector<const std::vector<BoundValue>*>& rows) {
    if (link_->bulkCopiesSpent()) return insert_->runMany(rows);
    std::vector<const std::vector<BoundValue>*> loaded, inserted;
    for (const auto* row : rows) {
        bool loadable = row->size() == columns_.size();
        for (std::size_t c = 0; loadable && c < row->size(); ++c) loadable = Loadable(columns_[c], (*row)[c]);
        (loadable ? loaded : inserted).push_back(row);
    }
    if (!loaded.empty() && !load(loaded)) return false;
    return inserted.empty() || insert_->runMany(inserted);
}

// Loads the rows; false when the server refused the load, which then spends the session's bulk
// copies. An error of the driver itself leaves a half row in the load, which ends the connection.
bool OdbcBulkCopy::load(const std::vector<const std::vector<BoundValue>*>& rows) {
    const std::string context = "loading " + std::to_string(rows.size()) + " rows into " + table_;
    const auto fail = [&](const char* step) -> Error {
        return link_->errorOf(ReadDiagnostics(SQL_HANDLE_DBC, dbc_), context + " (" + step + ")");
    };
    if (bcp_init(dbc_, table_.c_str(), nullptr, nullptr, BCP_DIRECTION_IN) != SUCCEED) throw fail("bcp_init");
    if (bcp_control(dbc_, BCPHINTS, const_cast<char*>(kInsertLikeHints)) != SUCCEED) throw fail("bcp_control");
    std::vector<ColumnBuffer> buffers(columns_.begin(), columns_.end());
    for (std::size_t c = 0; c < columns_.size(); ++c)
        if (bcp_bind(dbc_, buffers[c].data(), kPrefixBytes, SQL_VARLEN_DATA, nullptr, 0,
                     HostType((*rows.front())[c].type.type), static_cast<int>(c + 1)) != SUCCEED)
            throw fail("bcp_bind");
    for (const auto* row : rows) {
        for (std::size_t c = 0; c < row->size(); ++c) buffers[c].put((*row)[c]);
        if (bcp_sendrow(dbc_) != SUCCEED) {
            link_->spendBulkCopies();
            const Error error = fail("bcp_sendrow");
            throw Error(error.what(), error.sqlState(), error.nativeCode(), ErrorKind::Lost);
        }
    }
    if (bcp_batch(dbc_) < 0 || bcp_done(dbc_) < 0) {
        link_->spendBulkCopies();
        const Error error = fail("bcp_batch");
        if (EndsBatch(error)) throw error;
        return false;
    }
    return true;
}

}  // namespace dbaccess
