#pragma once
// Currency amounts travel to the database as floating point and come back rounded to the
// nearest 1/10000 (ties to even).

#include "support/Currency.h"
#include "dbaccess/Field.h"

namespace store {

inline db::Currency ReadCurrency(const db::Field& field) { return db::Currency::fromDouble(field.asFloat()); }

inline void WriteCurrency(db::Field& field, db::Currency amount) { field.setFloat(amount.toDouble()); }

}  // namespace store
