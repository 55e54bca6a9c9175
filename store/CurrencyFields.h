#pragma once
// Currency amounts travel to the database as floating point and come back rounded to the
// nearest 1/10000 (ties to even).

#include "dbaccess/Field.h"
#include "support/Currency.h"

namespace store {

inline support::Currency ReadCurrency(const dbaccess::Field& field) {
    return support::Currency::fromDouble(field.asFloat());
}

inline void WriteCurrency(dbaccess::Field& field, support::Currency amount) { field.setFloat(amount.toDouble()); }

}  // namespace store
