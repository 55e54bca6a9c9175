#pragma once
// How a value assigned to a destination column fits it, checked before the row is sent.
//
// The rule: a value the column cannot hold at all is a row error naming the column and the
// value (a zero date where the server keeps none, unless zero dates are to be NULL; a date out
// of the column type's range; a time beyond a day where times are times of day; an infinity or
// NaN where its doubles hold none); a value
// the column holds with less precision (a fraction of a second or a decimal place beyond the
// column's digits, a time of day in a date column) is written as the server stores it and
// counted, for one warning line per column. A value cut to fit (a text too long) is refused by
// the server or reported by it, and a row error either way.

#include <string>

#include "dbaccess/Field.h"
#include "dbaccess/ServerTraits.h"

namespace dbaccess {

struct FitRules {
    // What the destination's server holds: zero dates, infinities and NaN, times beyond a day,
    // dates out of a type's range, the digits its columns keep.
    ServerTraits server;
    // Zero dates are written as NULL where the server keeps none.
    bool zeroDatesToNull = false;
};

// Values of one column that did not arrive whole.
struct FitCounts {
    long long rounded = 0;
    long long zeroDatesNulled = 0;
};

// A destination column's counts, with what it rounds to.
struct ColumnFitCount {
    std::string column;
    std::string precision;  // PrecisionText
    FitCounts counts;
};

enum class Fit {
    Whole,           // the column holds the value as it is
    Rounded,         // the column holds it to fewer digits
    ZeroDateNulled,  // a zero date, set to NULL
};

// Checks the value just assigned to `field`, a destination column, and sets a zero date to NULL
// where the rules say so. Raises dbaccess::Error naming the column and the value where the
// column cannot hold it.
Fit FitToColumn(Field& field, const FitRules& rules);

// The precision a column rounds to, for the warning line: "seconds", "microseconds",
// "2 decimal places", "15 significant digits", "days".
std::string PrecisionText(const ColumnInfo& column, const FitRules& rules);

}  // namespace dbaccess
