// The canonical form in which values are checksummed: one text per value, whichever server and
// column type it was read from.

#include <gtest/gtest.h>

#include "app/engine/CanonicalValue.h"
#include "dbaccess/Field.h"

namespace {

// Builds a field with no query behind it and lets assign fill its raw storage; loadValue then
// makes the field read that storage as it would a fetched value.
dbaccess::Field Loaded(dbaccess::FieldType type, auto assign) {
    dbaccess::ColumnInfo info;
    info.name = "v";
    info.type = type;
    dbaccess::Field field(nullptr, info);
    assign(field.storage());
    field.loadValue();
    return field;
}

}  // namespace

TEST(CanonicalValue, DecimalTexts) {
    // Trailing zeros, leading zeros, a plus sign and blanks are dropped, and negative zero becomes
    // 0; texts that are not one number, like 12a or 1.2.3, come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"5", "5"},      {"5.000", "5"},  {"-012.3400", "-12.34"},
        {"+7.5", "7.5"}, {"0.10", "0.1"}, {"-0.000", "0"},
        {".5", "0.5"},   {" 42 ", "42"},  {"000", "0"},
        {"12a", "12a"},  {"-", "-"},      {"1.2.3", "1.2.3"},
        {"", ""},
    };
    for (const auto& [text, canonical] : cases) EXPECT_EQ(app::CanonicalDecimal(text), canonical) << text;
}

TEST(CanonicalValue, FloatTexts) {
    // 9007199254740993 is 2^53 + 1, which no double holds; the literal rounds to 9007199254740992,
    // and that is what prints.
    const std::pair<double, const char*> cases[] = {
        {5.0, "5"},        {-0.0, "0"},
        {0.1, "0.1"},      {-1234.5678, "-1234.5678"},
        {1e300, "1e+300"}, {9007199254740993.0, "9007199254740992"},
    };
    for (const auto& [value, canonical] : cases) EXPECT_EQ(app::CanonicalFloat(value), canonical) << value;
}

// The same value held in columns of different types reads the same.
TEST(CanonicalValue, OneValueInRelatedTypesHasOneText) {
    // Integer 5, float 5.0, decimal text 5.000 and text 5 all give the same text 5.
    const std::vector<dbaccess::Field> five = {
        Loaded(dbaccess::FieldType::Integer, [](auto& s) { s.integer = 5; }),
        Loaded(dbaccess::FieldType::Float, [](auto& s) { s.real = 5.0; }),
        Loaded(dbaccess::FieldType::Decimal, [](auto& s) { s.bytes = "5.000"; }),
        Loaded(dbaccess::FieldType::Text, [](auto& s) { s.bytes = "5"; }),
    };
    for (const dbaccess::Field& field : five) EXPECT_EQ(app::CanonicalText(field), "5");

    // Date kinds with every digit of their fraction; the texts SQLite keeps them as read the same.
    const dbaccess::Timestamp moment{2024, 3, 5, 14, 7, 9, 123456000};
    // The nine-digit fraction, and the T and Z of the ISO text, all reduce to one text with six
    // fraction digits.
    const std::vector<dbaccess::Field> stamp = {
        Loaded(dbaccess::FieldType::DateTime, [&](auto& s) { s.stamp = moment; }),
        Loaded(dbaccess::FieldType::LongText, [](auto& s) { s.bytes = "2024-03-05 14:07:09.123456"; }),
        Loaded(dbaccess::FieldType::Text, [](auto& s) { s.bytes = "2024-03-05T14:07:09.123456000Z"; }),
    };
    for (const dbaccess::Field& field : stamp) EXPECT_EQ(app::CanonicalText(field), "2024-03-05 14:07:09.123456");
    EXPECT_EQ(
        app::CanonicalText(Loaded(dbaccess::FieldType::Date, [](auto& s) { s.stamp = {2024, 2, 29, 0, 0, 0, 0}; })),
        "2024-02-29 00:00:00");
    EXPECT_EQ(app::CanonicalText(Loaded(dbaccess::FieldType::Text, [](auto& s) { s.bytes = "2024-02-29"; })),
              "2024-02-29 00:00:00");
    // A time keeps no date part, so the 1899-12-30 of its stamp is dropped; its fraction loses
    // trailing zeros, so 500000000 ns gives .5.
    EXPECT_EQ(app::CanonicalText(
                  Loaded(dbaccess::FieldType::Time, [](auto& s) { s.stamp = {1899, 12, 30, 14, 7, 9, 500000000}; })),
              "14:07:09.5");
    EXPECT_EQ(app::CanonicalText(Loaded(dbaccess::FieldType::Text, [](auto& s) { s.bytes = "14:07:09.50"; })),
              "14:07:09.5");
    // One microsecond apart is another value.
    EXPECT_NE(
        app::CanonicalText(Loaded(dbaccess::FieldType::DateTime, [&](auto& s) { s.stamp = moment; })),
        app::CanonicalText(Loaded(dbaccess::FieldType::Text, [](auto& s) { s.bytes = "2024-03-05 14:07:09.123457"; })));
    // Built with a length so the NUL byte is kept; raw bytes must come back byte for byte.
    const std::string bytes("\0\xff", 2);
    EXPECT_EQ(app::CanonicalText(Loaded(dbaccess::FieldType::LongBytes, [&](auto& s) { s.bytes = bytes; })), bytes);
}
