#include "dbaccess/Value.h"

namespace dbaccess {
namespace {

bool IsDateKind(FieldType type) {
    return type == FieldType::Date || type == FieldType::Time || type == FieldType::DateTime;
}

// Writes `value` as `width` decimal digits ending just before `end`.
void PutDigits(char* end, unsigned value, int width) {
    for (int i = 0; i < width; ++i, value /= 10) *--end = static_cast<char>('0' + value % 10);
}

// "yyyy-mm-dd hh:nn:ss". Written digit by digit: a copy formats one per row, and snprintf
// cost a tenth of a whole SQLite copy.
std::string StampText(const Timestamp& s) {
    std::string text = "0000-00-00 00:00:00";
    PutDigits(text.data() + 4, static_cast<unsigned>(s.year < 0 ? 0 : s.year), 4);
    PutDigits(text.data() + 7, s.month % 100, 2);
    PutDigits(text.data() + 10, s.day % 100, 2);
    PutDigits(text.data() + 13, s.hour % 100, 2);
    PutDigits(text.data() + 16, s.minute % 100, 2);
    PutDigits(text.data() + 19, s.second % 100, 2);
    return text;
}

// Texts and blobs longer than this travel as long data.
constexpr std::size_t kLongParam = 4000;

}  // namespace

ValueType TypeOf(const ColumnInfo& column) { return {column.type, column.sqlType, column.size, column.digits}; }

BoundValue ValueOf(const ColumnInfo& column, Field::Storage storage, bool null) {
    BoundValue value{TypeOf(column), std::move(storage), null};
    // Date-times travel as the system's text form (to the second): every driver converts it for
    // a date-time column, and SQLite, which keeps it as text, then holds the text the system's
    // own statements use.
    if (IsDateKind(column.type) && !null) value.storage.bytes = StampText(value.storage.stamp);
    return value;
}

BoundValue ValueOf(const Field& field) { return ValueOf(field.info(), field.storage(), field.isNull()); }

std::vector<Field> FieldsOf(const std::vector<ColumnInfo>& columns, std::vector<BoundValue> values) {
    std::vector<Field> fields;
    fields.reserve(values.size());
    for (std::size_t c = 0; c < values.size(); ++c) {
        Field& field = fields.emplace_back(nullptr, columns[c]);
        field.storage() = std::move(values[c].storage);
        if (!values[c].null) field.loadValue();
    }
    return fields;
}

BoundValue ValueOf(const Param& param) {
    struct Converter {
        BoundValue operator()(std::monostate) const { return {{FieldType::Text}, {}, true}; }
        BoundValue operator()(std::int64_t v) const {
            BoundValue value{{FieldType::Integer}, {}, false};
            value.storage.integer = v;
            return value;
        }
        BoundValue operator()(double v) const {
            BoundValue value{{FieldType::Float}, {}, false};
            value.storage.real = v;
            return value;
        }
        BoundValue operator()(const std::string& v) const {
            BoundValue value{{v.size() > kLongParam ? FieldType::LongText : FieldType::Text}, {}, false};
            value.storage.bytes = v;
            return value;
        }
        BoundValue operator()(const Bytes& v) const {
            BoundValue value{{v.data.size() > kLongParam ? FieldType::LongBytes : FieldType::Bytes}, {}, false};
            value.storage.bytes = v.data;
            return value;
        }
        BoundValue operator()(const DateTimeParam& v) const {
            const support::DateTimeParts p = support::DecodeDateTime(v.value);
            Field::Storage storage;
            storage.stamp = Timestamp{static_cast<std::int16_t>(p.year),
                                      static_cast<std::uint16_t>(p.month),
                                      static_cast<std::uint16_t>(p.day),
                                      static_cast<std::uint16_t>(p.hour),
                                      static_cast<std::uint16_t>(p.minute),
                                      static_cast<std::uint16_t>(p.second),
                                      0};
            ColumnInfo column;
            column.type = FieldType::DateTime;
            return ValueOf(column, storage, false);
        }
        // Currency amounts are written as floating point.
        BoundValue operator()(support::Currency v) const { return (*this)(v.toDouble()); }
    };
    return std::visit(Converter{}, param.value());
}

}  // namespace dbaccess
