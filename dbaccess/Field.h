#pragma once
// One column of a query's row set: its name and type, and its value in the current row
// (or in the row being appended or edited). Values are exact: exact numerics (and integers
// beyond 64 signed bits) travel as decimal text, texts and blobs byte for byte, doubles to the
// last bit, date-times and times with their fractions to the nanosecond, nulls stay null.

#include <cstdint>
#include <string>
#include <vector>

#include "support/Currency.h"
#include "support/DateTime.h"

namespace dbaccess {

enum class FieldType {
    Integer,    // integral types up to 64 bits
    Float,      // binary floating point
    Decimal,    // exact numeric, held as decimal text
    Text,       // character data of bounded declared size
    LongText,   // character large object
    Bytes,      // binary data of bounded declared size
    LongBytes,  // binary large object
    Date,
    Time,
    DateTime,
};

bool IsLargeObject(FieldType type);
// Date, Time or DateTime.
bool IsDateKind(FieldType type);

// Column metadata as the driver describes it (sqlType is the driver's SQL type code, 0 unknown).
// `digits` are a decimal's scale and a date-time's or time's digits of a second; `size` is a
// floating point column's binary digits (24: single precision, 53: double).
struct ColumnInfo {
    std::string name;
    int sqlType = 0;
    std::uint64_t size = 0;
    int digits = 0;
    bool nullable = true;
    FieldType type = FieldType::Text;
    // The server's name of the column's type, in lower case ("datetime2", "uuid", "bit"), as far
    // as the engine is told it; SQLite's declared type.
    std::string typeName;
    // Why the engine cannot read the column's values exactly; empty when it can.
    std::string inexact;
};

// A date and time as drivers exchange it (the layout of ODBC's timestamp structure).
// A date, a time (see StampText.h) or both. A date of month 0 or day 0 is a zero date.
struct Timestamp {
    std::int16_t year = 0;
    std::uint16_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::uint32_t fraction = 0;  // nanoseconds
};

class Query;

class Field {
public:
    Field(Query* owner, ColumnInfo info) : owner_(owner), info_(std::move(info)) {}

    const std::string& name() const { return info_.name; }
    FieldType type() const { return info_.type; }
    const ColumnInfo& info() const { return info_; }
    bool isLargeObject() const { return IsLargeObject(info_.type); }

    // Reads; a null reads as empty text, 0 or 0.0. Conversions that cannot be made raise dbaccess::Error.
    bool isNull() const { return null_; }
    std::string asString() const;
    std::int32_t asInteger() const;
    std::int64_t asInt64() const;
    double asFloat() const;
    support::TDateTime asDateTime() const;
    support::Currency asCurrency() const;

    // Writes, allowed while the owning query appends or edits a row. The value is converted
    // to this field's type; a value the type cannot take raises dbaccess::Error naming the field.
    void setString(const std::string& value);
    void setInteger(std::int64_t value);
    void setFloat(double value);
    void setDateTime(support::TDateTime value);
    void setCurrency(support::Currency value);
    void setNull();
    // Takes the other field's value converted to this field's type; large objects whole.
    void assign(const Field& source);

    // Whether the value was set since the row was appended or put into edit mode.
    bool modified() const { return modified_; }

    // Layer internals: raw storage, filled by the row reader, read by the row writer.
    struct Storage {
        std::int64_t integer = 0;
        double real = 0.0;
        std::string bytes;  // text, decimal text or binary data
        Timestamp stamp{};
    };
    Storage& storage() { return value_; }
    const Storage& storage() const { return value_; }
    void loadNull() { null_ = true; }
    void loadValue() { null_ = false; }
    void clearModified() { modified_ = false; }

private:
    void beginWrite() const;
    void markWritten(bool isNull);
    [[noreturn]] void conversionError(const std::string& what) const;
    support::TDateTime ParseDbDateTimeOf(const std::string& text) const;

    Query* owner_;
    ColumnInfo info_;
    bool null_ = true;
    bool modified_ = false;
    Storage value_;
};

// A row's values kept aside: to restore a cancelled change, and to name an edited row.
struct StoredRow {
    std::vector<Field::Storage> values;
    std::vector<bool> nulls;
};

}  // namespace dbaccess
