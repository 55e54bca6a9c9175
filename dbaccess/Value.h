#pragma once
// A value handed to a statement's "?" marker: how it travels (its field type, and the
// driver's SQL type, size and digits where a column gave them) and the value itself, which each
// engine binds in its own way (date-times as the driver's structures, or as text where SQLite
// keeps them so; see StampText.h).

#include <cstdint>
#include <vector>

#include "dbaccess/Field.h"
#include "dbaccess/Param.h"

namespace dbaccess {

struct ValueType {
    FieldType type = FieldType::Text;
    int sqlType = 0;  // 0: chosen from the field type
    std::uint64_t size = 0;
    int digits = 0;
};

struct BoundValue {
    ValueType type;
    Field::Storage storage;
    bool null = false;
};

ValueType TypeOf(const ColumnInfo& column);
// A field's current value, or a stored value of a field's column.
BoundValue ValueOf(const Field& field);
BoundValue ValueOf(const ColumnInfo& column, Field::Storage storage, bool null);
BoundValue ValueOf(const Param& param);
// Values of the given columns as fields again, for a report of the row they belong to.
std::vector<Field> FieldsOf(const std::vector<ColumnInfo>& columns, std::vector<BoundValue> values);

}  // namespace dbaccess
