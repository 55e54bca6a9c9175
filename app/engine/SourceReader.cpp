/*
 * Reads one part of a source table through a TableReader, one row set at a time; phase_ tracks
 * which sets are still to come. A key range, or a whole batch table, is read in key windows that
 * start at windowStart_. A whole batch table then reads its null-key rows; any other part reads a
 * single row set. Each opened statement is reported to the run, and its key column is looked up
 * again so currentKey() follows the open set. endBefore() can shorten a key range while it is
 * being read.
 */
#include "app/engine/SourceReader.h"

#include <algorithm>

#include "app/engine/RunReport.h"
#include "app/engine/TableLists.h"
#include "dbaccess/Names.h"

namespace app {

using dbaccess::KeyRange;

SourceReader::SourceReader(dbaccess::Connection& source, std::string table, std::string key, KeyRange range,
                           RunReport& report)
    : reader_(source, std::move(table)), key_(std::move(key)), range_(range), report_(report) {}

bool SourceReader::openNext() {
    // Key windows: a key range's, or every key of a batch table read whole, whose null keys follow.
    const bool windows =
        range_.kind == KeyRange::Kind::Keys || (range_.kind == KeyRange::Kind::AllRows && !key_.empty());
    if (windows && (phase_ == Phase::Start || phase_ == Phase::Windows)) {
        if (openWindow()) return true;
        // A key range ends with its windows; a whole batch table goes on to its null-key rows.
        phase_ = range_.kind == KeyRange::Kind::Keys ? Phase::Finished : Phase::NullKeys;
    }
    // A part with no windows also reaches here on its first call, with phase_ still Start.
    if (phase_ == Phase::Finished) return false;
    if (phase_ == Phase::NullKeys || range_.kind == KeyRange::Kind::NullKeys)
        reader_.openNullKeys(key_);
    else
        reader_.openAll();
    logStatement();
    // Only one row set of this kind is read, so the next call returns false.
    phase_ = Phase::Finished;
    return reader_.next();
}

// The next key window that holds a row; false when none is left.
bool SourceReader::openWindow() {
    if (phase_ == Phase::Start) {
        // The start is the smallest key the reader finds from range_.from, else range_.from
        // itself, else 0.
        windowStart_ = reader_.smallestKey(key_, range_.from).value_or(range_.from.value_or(0));
        phase_ = Phase::Windows;
    }
    while (!range_.to || windowStart_ < *range_.to) {
        // Windows are 500 keys wide and cut at range_.to. From 1203 with a range_.to of 1800, they
        // are 1203 to 1703, then 1703 to 1800.
        const std::int64_t end =
            range_.to ? std::min<std::int64_t>(windowStart_ + kKeyWindow, *range_.to) : windowStart_ + kKeyWindow;
        reader_.openKeyRange(key_, windowStart_, end);
        logStatement();
        // windowStart_ is moved before the rows are read, so nextWindow() reports where the
        // following window starts.
        windowStart_ = end;
        if (reader_.next()) return true;
        // An empty window jumps straight to the next key found from its end, instead of stepping
        // 500 at a time; when no key is left, the windows end.
        const std::optional<std::int64_t> next = reader_.smallestKey(key_, windowStart_);
        if (!next) break;
        windowStart_ = *next;
    }
    return false;
}

bool SourceReader::nextRow() { return reader_.next(); }

std::optional<std::int64_t> SourceReader::nextWindow() const {
    // Only a key range still in its windows can be split.
    if (range_.kind != KeyRange::Kind::Keys || phase_ != Phase::Windows) return std::nullopt;
    if (range_.to && windowStart_ >= *range_.to) return std::nullopt;
    return windowStart_;
}

// Takes effect at once, since the loop and each window's end are cut at range_.to.
void SourceReader::endBefore(std::int64_t to) { range_.to = to; }

void SourceReader::logStatement() {
    report_.sourceStatement(reader_.statement());
    // Recomputed for each row set. It stays -1 when the part has no key, or when no returned
    // column matches the key by SameName().
    keyColumn_ = -1;
    const auto& row = reader_.row();
    for (std::size_t i = 0; !key_.empty() && i < row.size(); ++i)
        if (dbaccess::SameName(row[i].name(), key_)) {
            keyColumn_ = static_cast<int>(i);
            break;
        }
}

std::optional<std::int64_t> SourceReader::currentKey() const {
    if (keyColumn_ < 0) return std::nullopt;
    const dbaccess::Field& key = reader_.row()[static_cast<std::size_t>(keyColumn_)];
    if (key.isNull()) return std::nullopt;
    return key.asInt64();
}

}  // namespace app
