/*
 * Holds the state that the workers of one table share. A single mutex guards the row counters and
 * the fit list. Each worker adds its own rows as they pass, while counters() and fits() return
 * copies, so a reader sees one consistent snapshot. The stop reason is atomic and keeps the first
 * reason given.
 */
#include "app/engine/TableJob.h"

#include <algorithm>

#include "dbaccess/Error.h"
#include "dbaccess/TableReader.h"

namespace app {

std::optional<long long> CountOrNothing(dbaccess::Connection& source, const std::string& table) {
    try {
        return dbaccess::TableReader(source, table).rowCount();
    } catch (const dbaccess::Error&) {
        return std::nullopt;
    }
}

void TableJob::rowAttempted(double seekSeconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.attempted;
    counters_.seekSeconds += seekSeconds;
}

void TableJob::rowPosted(double postSeconds, std::optional<std::int64_t> key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++counters_.posted;
    counters_.postSeconds += postSeconds;
    // lastKey moves only when a key is given, and it holds the key posted most recently, not the
    // largest.
    if (key) counters_.lastKey = key;
}

void TableJob::readingTook(double seekSeconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    counters_.seekSeconds += seekSeconds;
}

void TableJob::rowsCopied(long long rows, double seconds, std::optional<std::int64_t> largestKey) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A copy inside the server counts its rows as both attempted and posted.
    counters_.attempted += rows;
    counters_.posted += rows;
    counters_.postSeconds += seconds;
    if (largestKey) counters_.lastKey = largestKey;
}

void TableJob::takeBack(long long attempted, long long posted) {
    const std::lock_guard<std::mutex> lock(mutex_);
    counters_.attempted -= attempted;
    counters_.posted -= posted;
}

TableCounters TableJob::counters() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

void TableJob::addFits(const std::vector<dbaccess::ColumnFitCount>& fits) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const dbaccess::ColumnFitCount& fit : fits) {
        // Fits are merged by column. A column seen first is appended; later counts are added to
        // it, so 3 rounded plus 4 rounded gives 7.
        auto known = std::find_if(fits_.begin(), fits_.end(), [&](const auto& f) { return f.column == fit.column; });
        if (known == fits_.end()) {
            fits_.push_back(fit);
            continue;
        }
        known->counts.rounded += fit.counts.rounded;
        known->counts.zeroDatesNulled += fit.counts.zeroDatesNulled;
    }
}

std::vector<dbaccess::ColumnFitCount> TableJob::fits() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return fits_;
}

void TableJob::stop(Stop why) {
    Stop none = Stop::None;
    // The exchange succeeds only from None, so the first reason wins and later calls change
    // nothing.
    stop_.compare_exchange_strong(none, why);
}

}  // namespace app
