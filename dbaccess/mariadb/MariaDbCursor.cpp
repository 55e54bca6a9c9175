/*
 * Reads the result of a prepared MariaDB statement row by row into fields. The constructor reads
 * the result's metadata once, storing the whole result first in buffered mode. For each column it
 * derives a ColumnInfo, the binary form the column is fetched in, and a buffer size. bindResults
 * points the client's result binds at per-column slots, fetch copies a row out of them, and load
 * converts each slot into a field's storage. A value longer than its buffer is read in full with a
 * second call, and the buffer grows for later rows; it is bound anew only after that row is done.
 */
#include "dbaccess/mariadb/MariaDbCursor.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dbaccess/Error.h"
#include "dbaccess/mariadb/MariaDbTime.h"
#include "dbaccess/servers/MariaDbServer.h"

namespace dbaccess {
namespace {

constexpr unsigned int kBinaryCharset = 63;
// First buffer of a text or blob column while streaming; longer values are fetched whole.
constexpr unsigned long kFirstBuffer = 1024;
// Buffers never grow past this size; a longer value is always fetched whole with a second call.
constexpr unsigned long kMaxKeptBuffer = 1024 * 1024;

// Columns whose values can exceed a signed 64-bit integer: unsigned BIGINT, and BIT columns that
// BitColumnType maps to Decimal.
bool IsUnsigned64(const MYSQL_FIELD& field) {
    return (field.type == MYSQL_TYPE_LONGLONG && (field.flags & UNSIGNED_FLAG) != 0) ||
           (field.type == MYSQL_TYPE_BIT && BitColumnType(field.length) == FieldType::Decimal);
}

FieldType TypeOf(const MYSQL_FIELD& field) {
    const bool binary = field.charsetnr == kBinaryCharset;
    // Integers beyond the signed 64-bit range travel as decimal text.
    if (IsUnsigned64(field)) return FieldType::Decimal;
    // This runs after the IsUnsigned64 test, so a signed BIGINT, or a BIT column not mapped to
    // Decimal, ends up as Integer.
    switch (field.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
        case MYSQL_TYPE_BIT: return FieldType::Integer;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE: return FieldType::Float;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL: return FieldType::Decimal;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE: return FieldType::Date;
        case MYSQL_TYPE_TIME: return FieldType::Time;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP: return FieldType::DateTime;
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        // Blob types split on the binary charset: binary data becomes bytes and anything else
        // text, both as long data.
        case MYSQL_TYPE_GEOMETRY: return binary ? FieldType::LongBytes : FieldType::LongText;
        default: return binary ? FieldType::Bytes : FieldType::Text;
    }
}

// The server's name of the column's type where it tells more than the field type: its own data
// type (uuid, inet6) or format (json), enum and set, bit, timestamp, single precision.
std::string TypeNameOf(const MYSQL_FIELD& field) {
    // The MariaDB-specific attributes are tried first. Without them, the name comes from the enum
    // and set flags or the field type, and any other type gives an empty name.
    for (const auto attribute : {MARIADB_FIELD_ATTR_DATA_TYPE_NAME, MARIADB_FIELD_ATTR_FORMAT_NAME}) {
        MARIADB_CONST_STRING name{};
        if (mariadb_field_attr(&name, &field, attribute) == 0 && name.length > 0) return {name.str, name.length};
    }
    if (field.flags & ENUM_FLAG) return "enum";
    if (field.flags & SET_FLAG) return "set";
    switch (field.type) {
        case MYSQL_TYPE_BIT: return "bit";
        case MYSQL_TYPE_TIMESTAMP: return "timestamp";
        case MYSQL_TYPE_FLOAT: return "float";
        case MYSQL_TYPE_DOUBLE: return "double";
        default: return {};
    }
}

// How a column's values are fetched: in their own binary form, bit values as their bytes.
enum_field_types WireType(const MYSQL_FIELD& field, FieldType type) {
    // BIT is tested first, so even a BIT column treated as Decimal is fetched as raw bytes for
    // StoreBitValue.
    if (field.type == MYSQL_TYPE_BIT) return MYSQL_TYPE_BLOB;
    if (IsUnsigned64(field)) return MYSQL_TYPE_LONGLONG;
    switch (type) {
        case FieldType::Integer: return MYSQL_TYPE_LONGLONG;
        case FieldType::Float: return MYSQL_TYPE_DOUBLE;
        case FieldType::Date:
        // Dates are fetched as full date-times, then converted by StampOf.
        case FieldType::DateTime: return MYSQL_TYPE_DATETIME;
        case FieldType::Time: return MYSQL_TYPE_TIME;
        case FieldType::Bytes:
        case FieldType::LongBytes: return MYSQL_TYPE_BLOB;
        default: return MYSQL_TYPE_STRING;
    }
}

}  // namespace

// A statement with no result metadata has no rows: the cursor starts done, and fetch returns
// false.
MariaDbCursor::MariaDbCursor(StatementHandle stmt, ReadMode mode) : stmt_(std::move(stmt)) {
    MYSQL_STMT* st = stmt_.get();
    ResultHandle meta(mysql_stmt_result_metadata(st));
    if (!meta) {
        done_ = true;
        return;
    }
    // Buffered mode stores the whole result on the client. The max-length attribute must be set
    // before mysql_stmt_store_result so that each field's max_length is filled in. That lets each
    // buffer be sized to its column's longest value.
    if (mode == ReadMode::Buffered) {
        const my_bool maxLength = 1;
        mysql_stmt_attr_set(st, STMT_ATTR_UPDATE_MAX_LENGTH, &maxLength);
        if (mysql_stmt_store_result(st) != 0) RaiseStatementError(st, "reading the result");
    }
    const unsigned int count = mysql_num_fields(meta.get());
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta.get());
    slots_.resize(count);
    for (unsigned int i = 0; i < count; ++i) {
        const MYSQL_FIELD& field = fields[i];
        ColumnInfo info;
        info.name.assign(field.name, field.name_length);
        info.type = TypeOf(field);
        info.typeName = TypeNameOf(field);
        // Float sizes are 24 for single and 53 for double precision, the bits of their mantissas.
        // Other types take the column's length.
        info.size = info.type == FieldType::Float ? (field.type == MYSQL_TYPE_FLOAT ? 24 : 53) : field.length;
        info.digits = static_cast<int>(field.decimals);
        info.nullable = (field.flags & NOT_NULL_FLAG) == 0;
        wire_.push_back(WireType(field, info.type));
        bitValues_.push_back(field.type == MYSQL_TYPE_BIT);
        info_.push_back(std::move(info));
        // The base table is taken from the first column only.
        if (i == 0 && field.org_table) baseTable_.assign(field.org_table, field.org_table_length);
        const unsigned long known = mode == ReadMode::Buffered ? field.max_length : kFirstBuffer;
        // A buffer holds at least one byte. Buffered mode sizes it to the longest value, so a
        // max_length of 0 gives 1 and one of 5 MB is cut to 1 MB; streaming starts at 1024.
        slots_[i].buffer.resize(std::max<unsigned long>(std::min(known, kMaxKeptBuffer), 1));
    }
    bindResults();
}

void MariaDbCursor::bindResults() {
    // The binds are rebuilt from scratch, so they pick up the new addresses and sizes of resized
    // buffers.
    binds_.assign(slots_.size(), MYSQL_BIND{});
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        MYSQL_BIND& bind = binds_[i];
        bind.buffer_type = wire_[i];
        // The only Decimal column fetched as LONGLONG is an unsigned 64-bit one, so only those are
        // bound as unsigned.
        bind.is_unsigned = info_[i].type == FieldType::Decimal && wire_[i] == MYSQL_TYPE_LONGLONG;
        bind.is_null = &slot.null;
        bind.error = &slot.error;
        bind.length = &slot.length;
        switch (bind.buffer_type) {
            case MYSQL_TYPE_LONGLONG: bind.buffer = &slot.integer; break;
            case MYSQL_TYPE_DOUBLE: bind.buffer = &slot.real; break;
            case MYSQL_TYPE_DATETIME:
            case MYSQL_TYPE_TIME: bind.buffer = &slot.time; break;
            // Text, decimal and byte values go to the slot's buffer. The slot's length receives
            // the value's full length, even when the value is longer than the buffer.
            default: bind.buffer = slot.buffer.data(); bind.buffer_length = slot.buffer.size();
        }
    }
    if (mysql_stmt_bind_result(stmt_.get(), binds_.data()) != 0) RaiseStatementError(stmt_.get(), "binding the result");
}

bool MariaDbCursor::fetch(std::vector<Field>& fields) {
    if (done_) return false;
    MYSQL_STMT* st = stmt_.get();
    // Any result other than 1 or MYSQL_NO_DATA, truncation included, loads the row; load handles a
    // value too long for its buffer column by column.
    const int rc = mysql_stmt_fetch(st);
    if (rc == MYSQL_NO_DATA) {
        // The connection is free for other statements once the result is read to its end.
        done_ = true;
        mysql_stmt_free_result(st);
        return false;
    }
    if (rc == 1) RaiseStatementError(st, "fetching rows");
    // `fields` must hold one field per result column, in the result's order.
    for (size_t i = 0; i < slots_.size(); ++i) load(fields[i], i);
    // Binding anew resets the row's data positions, so larger buffers are bound only once the
    // whole row is read.
    if (rebind_) bindResults();
    rebind_ = false;
    return true;
}

void MariaDbCursor::load(Field& field, size_t column) {
    const Slot& slot = slots_[column];
    // A null slot loads NULL and leaves the storage untouched.
    if (slot.null) return field.loadNull();
    Field::Storage& storage = field.storage();
    const FieldType type = info_[column].type;
    switch (binds_[column].buffer_type) {
        case MYSQL_TYPE_LONGLONG:
            if (type == FieldType::Decimal)
                storage.bytes = std::to_string(static_cast<unsigned long long>(slot.integer));
            else
                storage.integer = slot.integer;
            break;
        case MYSQL_TYPE_DOUBLE: storage.real = slot.real; break;
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIME: storage.stamp = StampOf(slot.time); break;
        default:
            if (bitValues_[column]) {
                StoreBitValue(std::string_view(slot.buffer.data(), slot.length), type, storage);
            } else if (slot.length <= slot.buffer.size()) {
                storage.bytes.assign(slot.buffer.data(), slot.length);
            } else {
                readWhole(storage.bytes, column);
            }
    }
    field.loadValue();
}

// A value longer than its buffer: the part fetched, then the rest straight into the field.
void MariaDbCursor::readWhole(std::string& out, size_t column) {
    Slot& slot = slots_[column];
    // `total` is the value's full length and `first` is the bytes the buffer took; the fetch
    // resumes at offset `first`.
    const unsigned long total = slot.length, first = static_cast<unsigned long>(slot.buffer.size());
    out.resize(total);
    std::memcpy(out.data(), slot.buffer.data(), first);
    MYSQL_BIND rest{};
    rest.buffer_type = binds_[column].buffer_type;
    rest.buffer = out.data() + first;
    rest.buffer_length = total - first;
    unsigned long length = 0;
    rest.length = &length;
    if (mysql_stmt_fetch_column(stmt_.get(), &rest, static_cast<unsigned int>(column), first) != 0)
        RaiseStatementError(stmt_.get(), "reading field '" + info_[column].name + "'");
    // Later values of the column are likely as long: a larger buffer, up to a limit.
    if (slot.buffer.size() < kMaxKeptBuffer) {
        // The new size is the larger of the value's length and double the old buffer, capped at
        // kMaxKeptBuffer. For example, a 1024-byte buffer becomes 3000 bytes for a 3000-byte
        // value, and 2048 bytes for a 1500-byte one. rebind_ leaves the binding to fetch, after
        // the row is done.
        slot.buffer.resize(std::min<unsigned long>(std::max<unsigned long>(total, 2 * first), kMaxKeptBuffer));
        rebind_ = true;
    }
}

}  // namespace dbaccess
