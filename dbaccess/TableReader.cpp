/*
 * Builds SELECT statements over one table and reads their rows through a streamed session cursor.
 * open() fixes a row set's condition. When the connection's traits say results are not streamed
 * and the table has a single-column primary key, open() switches to keyset paging: each page is
 * ordered by that key and limited in size, and next() asks for the page after the last key read
 * whenever a page came back full. Each page's size is set from the bytes per row measured on the
 * page before it. Aggregate queries close the open row set first.
 */
#include "dbaccess/TableReader.h"

#include <algorithm>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Names.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

// Pages hold about this much, so a driver that keeps a whole result in memory keeps one page.
constexpr std::size_t kPageBudgetBytes = 16 * 1024 * 1024;
constexpr std::size_t kFirstPageRows = 1000;

std::size_t NextPageRows(std::size_t rowsRead, std::size_t bytesRead) {
    // Assumes at least 64 bytes per row and at least one row read. For example, 1000 rows of
    // 2000000 bytes give 2000 bytes per row and a next page of 16777216 / 2000 = 8388 rows. The
    // result is always kept between 10 and 20000.
    const std::size_t perRow = std::max<std::size_t>(bytesRead / std::max<std::size_t>(rowsRead, 1), 64);
    return std::clamp<std::size_t>(kPageBudgetBytes / perRow, 10, 20000);
}

}  // namespace

TableReader::TableReader(Connection& connection, std::string table)
    : connection_(connection), table_(std::move(table)) {}

TableReader::~TableReader() = default;

std::optional<std::int64_t> TableReader::smallestKey(const std::string& key, std::optional<std::int64_t> from) {
    std::string sql = "select min(" + key + ") from " + table_;
    std::vector<Param> params;
    if (from) {
        sql += " where " + key + ">=?";
        params.push_back(Param::integer(*from));
    }
    return readNumber(sql, params);
}

std::optional<std::int64_t> TableReader::largestKey(const std::string& key) {
    return readNumber("select max(" + key + ") from " + table_, {});
}

// A query that yields no row reads as 0.
std::int64_t TableReader::rowCount() { return readNumber("select count(*) from " + table_, {}).value_or(0); }

// The single value of a one-row query; nothing when it is null.
std::optional<std::int64_t> TableReader::readNumber(const std::string& sql, const std::vector<Param>& params) {
    // The open row set is closed first, because a streamed cursor holds the session busy until its
    // last row is read.
    close();
    const std::optional<Field> value = FirstValue(*run(sql, params));
    if (!value) return std::nullopt;
    return value->asInt64();
}

void TableReader::openAll() { open({}); }

// The range is half-open: from is included and to is excluded.
void TableReader::openKeyRange(const std::string& key, std::int64_t from, std::int64_t to) {
    open({key + ">=" + std::to_string(from) + " and " + key + "<" + std::to_string(to)});
}

void TableReader::openNullKeys(const std::string& key) { open({key + " is null"}); }

void TableReader::open(Selection selection) {
    close();
    selection_ = std::move(selection);
    pageKey_.reset();
    // Paging is used only without streaming and only for a single-column key; a composite or
    // missing key reads the whole selection as one result.
    if (!connection_.traits().streamsResults) {
        const std::vector<std::string> key = connection_.primaryKey(table_);
        if (key.size() == 1) pageKey_ = key.front();
    }
    // The first page has a fixed size; later pages are sized from what this one measured.
    pageLimit_ = kFirstPageRows;
    pageRows_ = pageBytes_ = 0;
    // An empty sql with no parameters builds the selection's first page, with no key lower bound.
    cursor_ = run("", {});
    fields_ = FieldsFor(*cursor_);
}

// Runs `sql`, or, when it is empty, the open selection's statement (the page after the
// key in `params` when one is given).
std::unique_ptr<Cursor> TableReader::run(const std::string& sql, const std::vector<Param>& params) {
    std::string text = sql;
    if (text.empty()) {
        std::string where = selection_.condition;
        std::string order;
        if (pageKey_) {
            const std::string key = connection_.quoteIdentifier(*pageKey_);
            // With a last key bound, the page condition becomes "(condition) and key>?", and the
            // parentheses keep the selection's own condition whole.
            if (!params.empty()) where = (where.empty() ? "" : "(" + where + ") and ") + key + ">?";
            order = " order by " + key + " limit " + std::to_string(pageLimit_);
        }
        text = "select * from " + table_ + (where.empty() ? "" : " where " + where) + order;
        // Only generated row-set statements are recorded here, not the aggregate queries.
        statement_ = text;
    }
    std::vector<BoundValue> values;
    for (const Param& param : params) values.push_back(ValueOf(param));
    return connection_.session().query(text, values, ReadMode::Streamed);
}

bool TableReader::next() {
    if (!cursor_) return false;
    bool found = cursor_->fetch(fields_);
    // A page that ended with exactly pageLimit_ rows may have more rows after it, while a shorter
    // page is the last. A table whose size is a multiple of the limit costs one query that returns
    // an empty page.
    if (!found && pageKey_ && pageRows_ == pageLimit_) found = openNextPage();
    if (!found) {
        cursor_.reset();
        return false;
    }
    if (pageKey_) {
        ++pageRows_;
        // Bytes are only measured while paging, with 16 bytes added per field as overhead;
        // NextPageRows uses the total.
        for (const Field& field : fields_) pageBytes_ += field.storage().bytes.size() + 16;
    }
    return true;
}

// Reads the page after the last key read; false when it is empty.
bool TableReader::openNextPage() {
    const auto key =
        std::find_if(fields_.begin(), fields_.end(), [&](const Field& f) { return SameName(f.name(), *pageKey_); });
    // The last key must be read from the current row, so paging needs the key column among the
    // selected fields.
    if (key == fields_.end()) throw Error("Cannot page through " + table_ + ": its key " + *pageKey_ + " is not read");
    // An integer key is bound as an integer and any other key is bound as text, matching how it
    // was read.
    const Param last =
        key->type() == FieldType::Integer ? Param::integer(key->asInt64()) : Param::text(key->asString());
    pageLimit_ = NextPageRows(pageRows_, pageBytes_);
    pageRows_ = pageBytes_ = 0;
    // The old page's cursor is released before the next query runs.
    cursor_.reset();
    cursor_ = run("", {last});
    // An empty next page ends the row set, just as a short page does.
    return cursor_->fetch(fields_);
}

std::vector<ColumnInfo> TableReader::columns() const {
    std::vector<ColumnInfo> infos;
    // The column list reflects the fields of the most recently opened row set.
    for (const Field& field : fields_) infos.push_back(field.info());
    return infos;
}

void TableReader::close() { cursor_.reset(); }

}  // namespace dbaccess
