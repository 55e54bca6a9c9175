#pragma once
// How far a copy run has come, for its progress bars: the current table's rows against the
// source's count, the tables done of the run's list plus the current table's share, the time
// each has taken and the time left at the pace so far. Fed with the run's reports and the clock
// readings of the caller, so the figures follow from what it was told.

#include <chrono>
#include <optional>
#include <tuple>

#include "app/engine/TableLists.h"

namespace app {

// Every run copies one table list.
inline constexpr int kRunTables = static_cast<int>(std::tuple_size_v<TableList>);

// One bar at one moment.
struct ProgressFigures {
    std::optional<double> fraction;  // 0 to 1; nothing while the total is unknown (a busy bar)
    std::chrono::seconds elapsed{0};
    std::optional<std::chrono::seconds> remaining;  // while running, once the pace is known
};

class RunProgress {
public:
    using Clock = std::chrono::steady_clock;

    explicit RunProgress(int tables = kRunTables) : tables_(tables) {}

    // The run's reports, in the order it gives them.
    void start(Clock::time_point now);
    void tableStarted(Clock::time_point now);
    void tableSize(std::optional<long long> rows) { tableRows_ = rows; }
    void rowsDone(long long rows) { rowsDone_ = rows; }
    void tableEnded() { tableEnded_ = true; }
    void finish(Clock::time_point now) { finished_ = now; }
    // Several workers: the rows attempted in every table so far and the rows the source's tables
    // hold, which then give the run's share.
    void runRows(long long rows, std::optional<long long> total) {
        runRows_ = rows;
        runTotal_ = total;
    }

    int tables() const { return tables_; }
    // The current table's number, from 1; 0 before the first table.
    int tableNumber() const { return tableNumber_; }
    long long rowsDone() const { return rowsDone_; }
    long long runRows() const { return runRows_; }
    std::optional<long long> runTotal() const { return runTotal_; }
    std::optional<long long> tableRows() const { return tableRows_; }

    ProgressFigures table(Clock::time_point now) const;
    ProgressFigures run(Clock::time_point now) const;

private:
    std::optional<double> tableFraction() const;
    ProgressFigures figures(std::optional<double> fraction, Clock::time_point since, Clock::time_point now) const;

    int tables_;
    int tableNumber_ = 0;
    Clock::time_point runStart_{}, tableStart_{};
    std::optional<Clock::time_point> finished_;
    std::optional<long long> tableRows_;
    long long rowsDone_ = 0;
    bool tableEnded_ = false;
    long long runRows_ = 0;
    std::optional<long long> runTotal_;
};

}  // namespace app
