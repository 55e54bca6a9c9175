/*
 * Turns the layer's bound values into MYSQL_BIND arrays for a prepared statement, in two ways that
 * end in one shared step. bindInSequence lays every value of every row end to end, one bind per
 * marker. bindAsArrays makes one bind per column, whose buffer holds that column's values for all
 * rows. Both finish in apply, which sets the array size and hands the binds to the statement.
 * Integers, doubles and times sit in the binding's own vectors, texts and blobs by pointer into
 * the values, so binding and values must stay alive until the statement has run.
 */
#include "dbaccess/mariadb/MariaDbParams.h"

#include "dbaccess/mariadb/MariaDbCall.h"
#include "dbaccess/mariadb/MariaDbTime.h"

namespace dbaccess {
namespace {

// Each value in its own binary form. Decimals go as decimal numbers (their text), so that a
// bit(n) column, which would take a string's bytes as its bits, takes their value.
enum_field_types WireType(FieldType type) {
    // Integer, Float and the three time kinds map one to one, both byte kinds go as a blob, and
    // every other type goes as a string.
    switch (type) {
        case FieldType::Integer: return MYSQL_TYPE_LONGLONG;
        case FieldType::Float: return MYSQL_TYPE_DOUBLE;
        case FieldType::Decimal: return MYSQL_TYPE_NEWDECIMAL;
        case FieldType::Date: return MYSQL_TYPE_DATE;
        case FieldType::DateTime: return MYSQL_TYPE_DATETIME;
        case FieldType::Time: return MYSQL_TYPE_TIME;
        case FieldType::Bytes:
        case FieldType::LongBytes: return MYSQL_TYPE_BLOB;
        default: return MYSQL_TYPE_STRING;
    }
}

bool IsTime(enum_field_types type) {
    return type == MYSQL_TYPE_DATE || type == MYSQL_TYPE_DATETIME || type == MYSQL_TYPE_TIME;
}

}  // namespace

// Example: two rows of three values give six binds, the fourth being the second row's first value,
// so the statement needs six markers in that order.
void ParamBinding::bindInSequence(MYSQL_STMT* stmt, const ValueRows& rows) {
    size_t total = 0;
    for (const auto* row : rows) total += row->size();
    binds_.assign(total, MYSQL_BIND{});
    nulls_.assign(total, 0);
    lengths_.assign(total, 0);
    times_.assign(total, MYSQL_TIME{});
    size_t i = 0;
    for (const auto* row : rows)
        for (const BoundValue& value : *row) {
            MYSQL_BIND& bind = binds_[i];
            bind.buffer_type = WireType(value.type.type);
            bind.is_null = &nulls_[i];
            bind.length = &lengths_[i];
            auto& storage = const_cast<Field::Storage&>(value.storage);
            nulls_[i] = value.null;
            if (bind.buffer_type == MYSQL_TYPE_LONGLONG) {
                bind.buffer = &storage.integer;
            } else if (bind.buffer_type == MYSQL_TYPE_DOUBLE) {
                bind.buffer = &storage.real;
            } else if (IsTime(bind.buffer_type)) {
                // A time is converted into times_, which the binding owns, since the bind needs a
                // MYSQL_TIME rather than the stamp.
                times_[i] = MariaDbTimeOf(storage.stamp, value.type.type);
                bind.buffer = &times_[i];
            } else {
                bind.buffer = storage.bytes.data();
                // Only byte-held values get a length; for integers, doubles and times lengths_
                // stays 0.
                bind.buffer_length = lengths_[i] = storage.bytes.size();
            }
            ++i;
        }
    // Array size 0 asks for an ordinary single execution.
    apply(stmt, 0);
}

void ParamBinding::bindAsArrays(MYSQL_STMT* stmt, const ValueRows& rows) {
    const size_t count = rows.size();
    // The first row fixes the width and each column's type, so rows must not be empty and every
    // row must have as many values, of the same types.
    const size_t width = rows.front()->size();
    binds_.assign(width, MYSQL_BIND{});
    columns_.resize(width);
    for (size_t c = 0; c < width; ++c) {
        Column& column = columns_[c];
        MYSQL_BIND& bind = binds_[c];
        bind.buffer_type = WireType((*rows.front())[c].type.type);
        column.indicators.assign(count, STMT_INDICATOR_NONE);
        column.lengths.assign(count, 0);
        column.integers.assign(bind.buffer_type == MYSQL_TYPE_LONGLONG ? count : 0, 0);
        column.reals.assign(bind.buffer_type == MYSQL_TYPE_DOUBLE ? count : 0, 0);
        column.times.assign(IsTime(bind.buffer_type) ? count : 0, MYSQL_TIME{});
        // Values of no fixed packed size, times among them, go as an array of pointers.
        const bool byPointer = bind.buffer_type != MYSQL_TYPE_LONGLONG && bind.buffer_type != MYSQL_TYPE_DOUBLE;
        column.pointers.assign(byPointer ? count : 0, nullptr);
        for (size_t r = 0; r < count; ++r) {
            const BoundValue& value = (*rows[r])[c];
            if (value.null) {
                // A null keeps its slot in the value arrays; only its indicator marks it.
                column.indicators[r] = STMT_INDICATOR_NULL;
            } else if (bind.buffer_type == MYSQL_TYPE_LONGLONG) {
                column.integers[r] = value.storage.integer;
            } else if (bind.buffer_type == MYSQL_TYPE_DOUBLE) {
                column.reals[r] = value.storage.real;
            } else if (IsTime(bind.buffer_type)) {
                column.times[r] = MariaDbTimeOf(value.storage.stamp, value.type.type);
                // The pointer is taken after times got its final size, so it stays valid as long
                // as the vector is not touched again.
                column.pointers[r] = reinterpret_cast<const char*>(&column.times[r]);
                column.lengths[r] = sizeof(MYSQL_TIME);
            } else {
                column.pointers[r] = value.storage.bytes.data();
                column.lengths[r] = value.storage.bytes.size();
            }
        }
        bind.u.indicator = column.indicators.data();
        bind.length = column.lengths.data();
        if (bind.buffer_type == MYSQL_TYPE_LONGLONG)
            bind.buffer = column.integers.data();
        else if (bind.buffer_type == MYSQL_TYPE_DOUBLE)
            bind.buffer = column.reals.data();
        else
            bind.buffer = column.pointers.data();
    }
    apply(stmt, static_cast<unsigned int>(count));
}

// With no markers binds_ is empty and the bind call is skipped, but the array size is still set.
void ParamBinding::apply(MYSQL_STMT* stmt, unsigned int arraySize) {
    if (mysql_stmt_attr_set(stmt, STMT_ATTR_ARRAY_SIZE, &arraySize) != 0)
        RaiseStatementError(stmt, "binding parameters");
    if (!binds_.empty() && mysql_stmt_bind_param(stmt, binds_.data()) != 0)
        RaiseStatementError(stmt, "binding parameters");
}

}  // namespace dbaccess
