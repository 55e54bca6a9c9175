// The shared values: date-time and currency texts, and their conversion errors.
#include <gtest/gtest.h>

#include "support/Currency.h"
#include "support/DateTime.h"
#include "support/ValueError.h"

namespace {

TEST(DbDateTime, ParsesTheAcceptedShapes) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Accepted: AM/PM in either case (12 AM gives 00, 12 PM stays 12), a one-digit hour, and '/',
    // 'T' and '.' as alternative separators; the formatted result is the padded 24-hour form.
    for (const Case& c :
         {Case{"2024-03-05 14:07:09", "2024-03-05 14:07:09"}, Case{"2024-03-05 2:07:09", "2024-03-05 02:07:09"},
          Case{"2024-03-05 02:07:09 PM", "2024-03-05 14:07:09"}, Case{"2024-03-05 12:00:00 AM", "2024-03-05 00:00:00"},
          Case{"2024-03-05 12:30:00 PM", "2024-03-05 12:30:00"}, Case{"2024-03-05 11:30:00 pm", "2024-03-05 23:30:00"},
          Case{"2024/03/05T14.07.09", "2024-03-05 14:07:09"}}) {
        EXPECT_EQ(support::FormatDbDateTime(support::ParseDbDateTime(c.text)), c.expected) << c.text;
    }
}

TEST(DbDateTime, RejectsWithTheConversionTexts) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Out-of-range fields give the date or time encode message; a missing or non-numeric field
    // gives its text quoted, which is empty when the time part is absent.
    for (const Case& c : {Case{"2024-13-05 14:07:09", "Invalid argument to date encode"},
                          Case{"2024-02-30 14:07:09", "Invalid argument to date encode"},
                          Case{"2024-03-05 24:00:00", "Invalid argument to time encode"},
                          Case{"2024-03-05 11:60:00", "Invalid argument to time encode"},
                          Case{"2024-03-05", "'' is not a valid integer value"},
                          Case{"2024-x3-05 10:00:00", "'x3' is not a valid integer value"}}) {
        try {
            support::ParseDbDateTime(c.text);
            ADD_FAILURE() << c.text;
        } catch (const support::ValueError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(DbDateTime, FormatTruncatesToTheSecondAndParsesBack) {
    // The 999 ms are dropped when formatting, so parsing the text back gives the value with 0 ms.
    const support::TDateTime value = support::EncodeDateTime({2026, 12, 31, 23, 59, 59, 999});
    EXPECT_EQ(support::FormatDbDateTime(value), "2026-12-31 23:59:59");
    EXPECT_EQ(support::ParseDbDateTime(support::FormatDbDateTime(value)),
              support::EncodeDateTime({2026, 12, 31, 23, 59, 59, 0}));
    // Dates count days from 1899-12-30 and the time is the fraction of a day: 1900-01-01 is day 2,
    // and noon adds 0.5.
    EXPECT_DOUBLE_EQ(support::EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(support::EncodeDateTime({1900, 1, 1, 12, 0, 0, 0}), 2.5);
}

TEST(CurrencyText, ExactAndRoundedHalfToEven) {
    struct Case {
        const char* text;
        long long units;
    };
    // Units are ten-thousandths, so 12.75 gives 127500. Further digits round half to even: 0.00005
    // gives 0 (a tie, and 0 is even), 0.00015 gives 2, and 0.000051 rounds up to 1.
    for (const Case& c : {Case{"12.75", 127500}, Case{"-0.5", -5000}, Case{"7", 70000}, Case{"0.00005", 0},
                          Case{"0.00015", 2}, Case{"0.000051", 1}, Case{"92233720368547.7580", 922337203685477580LL}}) {
        EXPECT_EQ(support::ParseCurrency(c.text).units, c.units) << c.text;
    }
    // Formatting shows four decimals and keeps "-0" for values between −1 and 0.
    EXPECT_EQ(support::FormatCurrency(support::Currency::fromUnits(-5000)), "-0.5000");
    EXPECT_EQ(support::Currency::fromDouble(0.00005).units, 0);  // tie to even
    EXPECT_EQ(support::Currency::fromDouble(12.75).units, 127500);
    // A comma is not accepted as the decimal separator.
    EXPECT_THROW(support::ParseCurrency("12,5"), support::ValueError);
}

}  // namespace
