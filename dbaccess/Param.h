/*
 * Holds one statement parameter as a tagged variant. Each static factory wraps its argument in its
 * own alternative, so bytes and date-times stay distinct from text and numbers. The default, empty
 * alternative is the null parameter.
 */
#pragma once
// A statement parameter: a value bound to a "?" marker, never spliced into the SQL text.

#include <cstdint>
#include <string>
#include <variant>

#include "support/Currency.h"
#include "support/DateTime.h"

namespace dbaccess {

// Wrapping binary data gives it its own variant alternative, so it is not taken for text.
struct Bytes {
    std::string data;
};
struct DateTimeParam {
    support::TDateTime value;
};

class Param {
public:
    using Value =
        std::variant<std::monostate, std::int64_t, double, std::string, Bytes, DateTimeParam, support::Currency>;

    static Param null() { return Param{}; }
    static Param integer(std::int64_t v) { return Param{Value{v}}; }
    static Param floating(double v) { return Param{Value{v}}; }
    static Param text(std::string v) { return Param{Value{std::move(v)}}; }
    static Param bytes(std::string v) { return Param{Value{Bytes{std::move(v)}}}; }
    static Param dateTime(support::TDateTime v) { return Param{Value{DateTimeParam{v}}}; }
    static Param currency(support::Currency v) { return Param{Value{v}}; }

    const Value& value() const { return value_; }

private:
    // The constructors are private, so a parameter can only be made through the factories.
    Param() = default;
    explicit Param(Value v) : value_(std::move(v)) {}
    Value value_;
};

}  // namespace dbaccess
