/*
 * Tracks one copy run's progress from the run's reports and the caller's clock readings. start
 * clears everything except the table count, tableStarted moves to the next table, and table and
 * run turn the state into figures through figures, which adds the elapsed time and the time left.
 */
#include "app/progress/RunProgress.h"

#include <algorithm>
#include <cmath>

namespace app {

void RunProgress::start(Clock::time_point now) {
    *this = RunProgress(tables_);
    runStart_ = tableStart_ = now;
}

void RunProgress::tableStarted(Clock::time_point now) {
    ++tableNumber_;
    tableStart_ = now;
    tableRows_.reset();
    rowsDone_ = 0;
    tableEnded_ = false;
}

// A table that ended is done whatever it held unless its count says how far it got; an
// empty table is done once counted.
std::optional<double> RunProgress::tableFraction() const {
    // Before the first table the share is 0. With an unknown size, it is a busy bar until the
    // table ends, then 1.
    if (tableNumber_ == 0) return 0.0;
    if (!tableRows_) return tableEnded_ ? std::optional<double>(1.0) : std::nullopt;
    if (*tableRows_ <= 0) return 1.0;
    // Capped at 1, so rows beyond the count never overfill the bar: 1234 of 2400 gives about
    // 0.514.
    return std::min(1.0, static_cast<double>(rowsDone_) / static_cast<double>(*tableRows_));
}

ProgressFigures RunProgress::table(Clock::time_point now) const {
    ProgressFigures shown = figures(tableFraction(), tableStart_, now);
    // An ended table shows no ETA.
    if (tableEnded_) shown.remaining.reset();
    return shown;
}

ProgressFigures RunProgress::run(Clock::time_point now) const {
    if (runTotal_) {
        const double share = *runTotal_ > 0 ? static_cast<double>(runRows_) / static_cast<double>(*runTotal_) : 1.0;
        return figures(std::min(1.0, share), runStart_, now);
    }
    // Table 3 of 9, half copied, gives (2 + 0.5) / 9, about 0.278.
    const double done = std::max(tableNumber_ - 1, 0) + tableFraction().value_or(0.0);
    return figures(std::min(1.0, done / std::max(tables_, 1)), runStart_, now);
}

ProgressFigures RunProgress::figures(std::optional<double> fraction, Clock::time_point since,
                                     Clock::time_point now) const {
    using Seconds = std::chrono::duration<double>;
    // After finish, the elapsed time stays frozen at the moment the run finished.
    const double elapsed = std::max(0.0, Seconds(finished_.value_or(now) - since).count());
    ProgressFigures shown{fraction, std::chrono::seconds(std::lround(std::floor(elapsed))), std::nullopt};
    if (!finished_ && fraction && *fraction > 0 && *fraction < 1)
        shown.remaining = std::chrono::seconds(std::lround(elapsed * (1 - *fraction) / *fraction));
    return shown;
}

}  // namespace app
