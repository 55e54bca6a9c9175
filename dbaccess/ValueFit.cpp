#include "dbaccess/ValueFit.h"

#include <cmath>

#include "dbaccess/Error.h"
#include "dbaccess/StampText.h"

namespace dbaccess {
namespace {

constexpr int kNanosecondDigits = 9;

std::uint32_t UnitOfDigits(int digits) {
    std::uint32_t unit = 1;
    for (int i = digits < 0 ? 0 : digits; i < kNanosecondDigits; ++i) unit *= 10;
    return unit;
}

bool HasTimeOfDay(const Timestamp& s) { return s.hour != 0 || s.minute != 0 || s.second != 0 || s.fraction != 0; }

bool StampRounded(const Timestamp& s, const ColumnInfo& column) {
    if (column.type == FieldType::Date) return HasTimeOfDay(s);
    return s.fraction % UnitOfDigits(column.digits) != 0;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// Digits after a decimal text's point, trailing zeros left out.
int DecimalPlaces(const std::string& text) {
    const std::size_t point = text.find('.');
    if (point == std::string::npos) return 0;
    std::size_t last = text.find_last_not_of("0 ");
    if (last == std::string::npos || last <= point) return 0;
    return static_cast<int>(last - point);
}

}  // namespace

Fit FitToColumn(Field& field, const FitRules& rules) {
    if (field.isNull()) return Fit::Whole;
    const ColumnInfo& column = field.info();
    const Field::Storage& value = field.storage();
    if (column.type == FieldType::Float && !std::isfinite(value.real)) {
        const bool kept = std::isnan(value.real) ? rules.keepsNaN : rules.keepsInfinities;
        if (!kept)
            throw Error("The value '" + NonFiniteText(value.real) + "' cannot be stored in field '" + column.name +
                        "'");
        return Fit::Whole;
    }
    if (IsDateKind(column.type)) {
        if (column.type != FieldType::Time && IsZeroDate(value.stamp) && !rules.keepsZeroDates) {
            const std::string text = StampText(value.stamp, column.type);
            if (!rules.zeroDatesToNull || !column.nullable)
                throw Error("The zero date '" + text + "' cannot be stored in field '" + column.name + "'" +
                            (rules.zeroDatesToNull ? ", which does not take NULL" : ""));
            field.setNull();
            return Fit::ZeroDateNulled;
        }
        return rules.digitsEnforced && StampRounded(value.stamp, column) ? Fit::Rounded : Fit::Whole;
    }
    if (column.type == FieldType::Decimal && rules.digitsEnforced && DecimalPlaces(value.bytes) > column.digits)
        return Fit::Rounded;
    return Fit::Whole;
}

std::string PrecisionText(const ColumnInfo& column) {
    switch (column.type) {
        case FieldType::Date: return "days";
        case FieldType::Decimal:
            return std::to_string(column.digits) + (column.digits == 1 ? " decimal place" : " decimal places");
        default: break;
    }
    switch (column.digits) {
        case 0: return "seconds";
        case 3: return "milliseconds";
        case 6: return "microseconds";
        default: return std::to_string(column.digits) + " digits of a second";
    }
}

}  // namespace dbaccess
