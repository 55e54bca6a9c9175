// The number forms of the store's trace lines.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "store/LogText.h"

TEST(LogText, GeneralFloatForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},     {12.5, "12.5"},     {-3.25, "-3.25"},
        {100.0, "100"}, {0.1, "0.1"},       {123456789012345.0, "123456789012345"},
        {1e20, "1E20"}, {1.5e-7, "1.5E-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(store::GeneralFloatText(c.value), c.text) << c.value;
}

TEST(LogText, MoneyFormRightAligned) {
    // The C library's own monetary locale: two decimals, no symbol, no grouping.
    EXPECT_EQ(store::MoneyText(20.0, 8), "   20.00");
    EXPECT_EQ(store::MoneyText(1234567.5, 8), "1234567.50");
    // The counts and amounts of the trace lines: fixed width, two decimals of the binary value.
    EXPECT_EQ(fmt::format("{:8d}|{:.2f}", 42, 2.005), "      42|2.00");
}
