/*
 * Writes refused rows as JSON lines. Line turns each field into a JSON value according to its
 * field type, and write appends the line under a mutex. Line is static and builds its text before
 * the lock is taken, so between threads only the append and the flush are serialized.
 */
#include "app/engine/RejectFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/engine/CanonicalValue.h"
#include "app/engine/Sha256.h"

namespace app {
namespace {

using Json = nlohmann::ordered_json;

// An exact numeric as a JSON number when a number can hold it exactly, else as its text.
Json DecimalValue(const std::string& text) {
    // The text is parsed whole first as a long long, then as a double kept only if printing it
    // gives back the same canonical text. Otherwise it stays text, so a value with more digits
    // than a double holds loses none.
    const std::string canonical = CanonicalDecimal(text);
    long long integer = 0;
    const char* end = canonical.data() + canonical.size();
    if (auto [ptr, error] = std::from_chars(canonical.data(), end, integer); error == std::errc() && ptr == end)
        return integer;
    double real = 0;
    if (auto [ptr, error] = std::from_chars(canonical.data(), end, real);
        error == std::errc() && ptr == end && CanonicalFloat(real) == canonical)
        return real;
    return canonical;
}

Json Value(const dbaccess::Field& field) {
    if (field.isNull()) return nullptr;
    const dbaccess::Field::Storage& value = field.storage();
    switch (field.type()) {
        case dbaccess::FieldType::Integer: return value.integer;
        case dbaccess::FieldType::Float: return value.real;
        case dbaccess::FieldType::Decimal: return DecimalValue(value.bytes);
        case dbaccess::FieldType::Bytes:
        case dbaccess::FieldType::LongBytes:
            // Binary values are not written out; only their byte length and hex SHA-256 go into
            // the line.
            return {{"length", value.bytes.size()}, {"sha256", Sha256Hex(value.bytes)}};
        default: return CanonicalText(field);
    }
}

}  // namespace

RejectFile::RejectFile(const std::string& path, bool append)
    : path_(path), out_(path, append ? std::ios::app : std::ios::trunc) {
    // errno is read right after the open fails, so the message carries the system's reason.
    if (!out_) throw std::runtime_error("cannot write the reject file " + path + ": " + std::strerror(errno));
}

std::string RejectFile::Line(const std::string& table, const dbaccess::RefusedRow& row) {
    Json values = Json::object();
    for (const dbaccess::Field& field : row.values) values[field.name()] = Value(field);
    const Json line = {{"table", table},
                       {"key", row.key},
                       {"sqlstate", row.sqlState},
                       {"message", row.message},
                       {"values", std::move(values)}};
    // An indent of -1 gives one line, ensure_ascii false keeps text as UTF-8, and replace turns
    // invalid bytes into U+FFFD instead of throwing.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void RejectFile::write(const std::string& table, const dbaccess::RefusedRow& row) {
    const std::string line = Line(table, row);
    const std::lock_guard<std::mutex> lock(mutex_);
    out_ << line << '\n';
    out_.flush();
    // The stream state is checked after the flush, so a failed write raises an exception for this
    // row rather than passing silently.
    if (!out_) throw std::runtime_error("cannot write the reject file " + path_);
}

}  // namespace app
