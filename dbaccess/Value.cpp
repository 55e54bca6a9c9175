/*
 * Turns values into the form a statement binds, as BoundValue. A field's value or a stored column
 * value keeps the column's type, SQL type, size and digits. A Param is converted by the kind it
 * holds, through a visitor, and long texts and blobs are marked as long data. FieldsOf goes the
 * other way and rebuilds fields from bound values, to report the row they came from.
 */
#include "dbaccess/Value.h"

namespace dbaccess {
namespace {

// Texts and blobs longer than this travel as long data.
constexpr std::size_t kLongParam = 4000;

}  // namespace

ValueType TypeOf(const ColumnInfo& column) { return {column.type, column.sqlType, column.size, column.digits}; }

BoundValue ValueOf(const ColumnInfo& column, Field::Storage storage, bool null) {
    return {TypeOf(column), std::move(storage), null};
}

BoundValue ValueOf(const Field& field) { return ValueOf(field.info(), field.storage(), field.isNull()); }

// Pairs values[c] with columns[c] by position, so `columns` must have at least as many entries as
// `values`. loadValue is called only for values that are not null; a null one keeps the field as
// it was built, with the stored value moved in.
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
        // An absent param is bound as a null text value.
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
            // The limit is exclusive: a text of 4000 bytes is Text, and one of 4001 bytes is
            // LongText.
            BoundValue value{{v.size() > kLongParam ? FieldType::LongText : FieldType::Text}, {}, false};
            value.storage.bytes = v;
            return value;
        }
        BoundValue operator()(const Bytes& v) const {
            BoundValue value{{v.data.size() > kLongParam ? FieldType::LongBytes : FieldType::Bytes}, {}, false};
            value.storage.bytes = v.data;
            return value;
        }
        // To the second, as the system's own text form "yyyy-mm-dd hh:nn:ss" has it.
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
            // Only the column's type is set. The value's SQL type, size and digits are whatever a
            // default ColumnInfo holds.
            ColumnInfo column;
            column.type = FieldType::DateTime;
            return ValueOf(column, storage, false);
        }
        // Currency amounts are written as floating point.
        BoundValue operator()(support::Currency v) const { return (*this)(v.toDouble()); }
    };
    // std::visit picks the overload for the alternative the param holds, so each alternative needs
    // an operator() here.
    return std::visit(Converter{}, param.value());
}

}  // namespace dbaccess
