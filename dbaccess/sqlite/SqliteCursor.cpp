#include "dbaccess/sqlite/SqliteCursor.h"

#include <cstdint>
#include <utility>

#include "dbaccess/sqlite/SqliteReading.h"
#include "support/LetterCase.h"

namespace dbaccess {
namespace {

// Declared types by their keywords, as SQLite's own affinity rules read them, and date-times
// by theirs; the first match counts. Columns keep values of any length, so texts and binary
// data are large objects whatever their declared size. SQLite keeps date-times as text (or as
// Julian day numbers), and a date column keeps any other text too: such columns are read as
// text, so that every value reads back as it was written.
struct Keyword {
    const char* part;
    FieldType type;
};
constexpr Keyword kKeywords[] = {
    {"timestamp", FieldType::DateTime}, {"datetime", FieldType::DateTime}, {"date", FieldType::Date},
    {"time", FieldType::Time},          {"int", FieldType::Integer},       {"bool", FieldType::Integer},
    {"bit", FieldType::Integer},        {"char", FieldType::LongText},     {"clob", FieldType::LongText},
    {"text", FieldType::LongText},      {"blob", FieldType::LongBytes},    {"binary", FieldType::LongBytes},
    {"real", FieldType::Float},         {"floa", FieldType::Float},        {"doub", FieldType::Float},
    {"numeric", FieldType::Decimal},    {"decimal", FieldType::Decimal},
};

// Binary digits of SQLite's floating point, a double.
constexpr std::uint64_t kDoubleDigits = 53;

FieldType TypeOfValue(int kind) {
    switch (kind) {
        case SQLITE_INTEGER: return FieldType::Integer;
        case SQLITE_FLOAT: return FieldType::Float;
        case SQLITE_BLOB: return FieldType::LongBytes;
        default: return FieldType::LongText;
    }
}

}  // namespace

FieldType TypeOfDeclared(const std::string& text) {
    const std::string declared = support::Lower(text);
    for (const Keyword& keyword : kKeywords)
        if (declared.find(keyword.part) != std::string::npos) return keyword.type;
    return FieldType::LongText;
}

SqliteCursor::SqliteCursor(std::shared_ptr<SqliteDb> db, StatementHandle stmt, std::string context)
    : db_(std::move(db)), stmt_(std::move(stmt)), context_(std::move(context)) {
    hasRow_ = db_->step(stmt_.get(), context_);
    const int count = sqlite3_column_count(stmt_.get());
    for (int i = 0; i < count; ++i) {
        ColumnInfo info;
        info.name = sqlite3_column_name(stmt_.get(), i);
        const char* declared = sqlite3_column_decltype(stmt_.get(), i);
        if (declared != nullptr && *declared != '\0') {
            info.typeName = support::Lower(declared);
            info.type = TypeOfDeclared(info.typeName);
        } else {
            info.type = TypeOfValue(hasRow_ ? sqlite3_column_type(stmt_.get(), i) : SQLITE_NULL);
        }
        const bool dates = IsDateKind(info.type);
        julianDays_.push_back(dates);
        if (dates) info.type = FieldType::LongText;
        if (info.type == FieldType::Float) info.size = kDoubleDigits;
        columns_.push_back(std::move(info));
    }
    if (!hasRow_) sqlite3_reset(stmt_.get());
}

std::string SqliteCursor::baseTable() const {
    if (columns_.empty()) return {};
    const char* table = sqlite3_column_table_name(stmt_.get(), 0);
    return table != nullptr ? table : "";
}

bool SqliteCursor::fetch(std::vector<Field>& fields) {
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    if (!hasRow_) return false;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        LoadColumn(stmt_.get(), static_cast<int>(i), fields[i], julianDays_[i]);
    advance();
    return true;
}

void SqliteCursor::advance() {
    try {
        hasRow_ = db_->step(stmt_.get(), context_);
    } catch (const Error&) {
        hasRow_ = false;
        error_ = std::current_exception();
    }
    if (!hasRow_) sqlite3_reset(stmt_.get());
}

}  // namespace dbaccess
