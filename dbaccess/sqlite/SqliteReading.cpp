#include "dbaccess/sqlite/SqliteReading.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dbaccess/Error.h"
#include "dbaccess/StampText.h"
#include "dbaccess/sqlite/SqliteStamps.h"

namespace dbaccess {
namespace {

struct Number {
    bool integral = true;
    std::int64_t integer = 0;
    double real = 0.0;
};

std::string_view TextOf(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return {text != nullptr ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))};
}

// The shortest text that reads back as the same double; `fixed` without an exponent.
std::string ShortestText(double value, bool fixed) {
    char buffer[400];  // room for the longest fixed form, DBL_MAX's 309 digits
    const auto result = fixed ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, result.ptr};
}

// The value as a number: numbers as they are, texts as SQLite's own numeric conversion takes
// them; nothing for a text or blob that is no number.
std::optional<Number> NumberOf(sqlite3_stmt* stmt, int column, int kind) {
    if (kind == SQLITE_INTEGER) return Number{true, sqlite3_column_int64(stmt, column), 0.0};
    if (kind == SQLITE_FLOAT) return Number{false, 0, sqlite3_column_double(stmt, column)};
    // A copy, because a column's own value may not be converted in place.
    const std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)> copy(
        sqlite3_value_dup(sqlite3_column_value(stmt, column)), sqlite3_value_free);
    if (copy == nullptr) return std::nullopt;
    switch (sqlite3_value_numeric_type(copy.get())) {
        case SQLITE_INTEGER: return Number{true, sqlite3_value_int64(copy.get()), 0.0};
        case SQLITE_FLOAT: return Number{false, 0, sqlite3_value_double(copy.get())};
        default: return std::nullopt;
    }
}

[[noreturn]] void Refuse(const Field& field, std::string_view value, const char* kind) {
    throw Error("'" + std::string(value.substr(0, 100)) + "' is not a valid " + kind + " value for field '" +
                field.name() + "'");
}

std::int64_t IntegerOf(sqlite3_stmt* stmt, int column, int kind, const Field& field) {
    const std::optional<Number> number = NumberOf(stmt, column, kind);
    if (number && number->integral) return number->integer;
    // Rounded to the nearest integer, as the layer converts floating point to integers.
    if (number && std::fabs(number->real) < 9.2e18) return static_cast<std::int64_t>(std::nearbyint(number->real));
    Refuse(field, TextOf(stmt, column), "integer");
}

double RealOf(sqlite3_stmt* stmt, int column, int kind, const Field& field) {
    const std::optional<Number> number = NumberOf(stmt, column, kind);
    if (!number) Refuse(field, TextOf(stmt, column), "floating point");
    return number->integral ? static_cast<double>(number->integer) : number->real;
}

// Texts, decimal texts and binary data: texts and blobs byte for byte, numbers as text; in a
// date column a number is a Julian day, read as the date-time it stands for.
void BytesOf(sqlite3_stmt* stmt, int column, int kind, FieldType type, bool julianDays, std::string& out) {
    if (julianDays && (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT))
        if (const std::optional<Timestamp> stamp = StampFromJulianDay(sqlite3_column_double(stmt, column))) {
            out = StampText(*stamp, FieldType::DateTime);
            return;
        }
    switch (kind) {
        case SQLITE_INTEGER: out = std::to_string(sqlite3_column_int64(stmt, column)); break;
        case SQLITE_FLOAT: out = ShortestText(sqlite3_column_double(stmt, column), type == FieldType::Decimal); break;
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            out.assign(data != nullptr ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
            break;
        }
        default: out = TextOf(stmt, column);
    }
}

}  // namespace

void LoadColumn(sqlite3_stmt* stmt, int column, Field& field, bool julianDays) {
    const int kind = sqlite3_column_type(stmt, column);
    if (kind == SQLITE_NULL) return field.loadNull();
    Field::Storage& storage = field.storage();
    switch (field.type()) {
        case FieldType::Integer: storage.integer = IntegerOf(stmt, column, kind, field); break;
        case FieldType::Float: storage.real = RealOf(stmt, column, kind, field); break;
        default: BytesOf(stmt, column, kind, field.type(), julianDays, storage.bytes);
    }
    field.loadValue();
}

}  // namespace dbaccess
