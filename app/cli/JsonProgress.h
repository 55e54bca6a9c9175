#pragma once
// The copy run as JSON lines, for scripts and dashboards: every call is passed on to the
// human receiver, and written as one JSON object per line to `out`:
//   {"event":"line","text":"Completed. 2 rows attempted, 2 posted."}
//   {"event":"table","table":"images"}
//   {"event":"progress","table":"images","attempted":500,"posted":500,"seek_seconds":0.1,
//    "post_seconds":0.2,"last_key":500}                       (at most ten a second, and at
//                                                              the end of each table)
//   {"event":"workers","rows":12345,"total_rows":200000,"elapsed_seconds":3.1,"eta_seconds":47.1,
//    "workers":[{"worker":1,"table":"images","part":"keys 1 to 50000","rows":1234},...]}
//                                                          (with several workers, ten a second)
//   {"event":"summary","tables":[{"table":"cameras","attempted":2,...}],"attempted":...,
//    "posted":...,"errors":...,"verify_mismatches":...,"cancelled":false,"seconds":1.5,
//    "exit_status":0}

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "app/engine/CopyProgress.h"

namespace app {

class JsonProgress : public CopyProgress {
public:
    JsonProgress(CopyProgress& human, std::FILE* out);

    void clearLines() override;
    void appendLine(const std::string& line) override;
    void tableStarted(const std::string& entry) override;
    void rowCopied(const TableCounters& counters) override;
    void setRunButtons(bool goEnabled, bool cancelEnabled) override;
    bool deleteFromDestination() const override;
    void runStatus(const RunStatus& status) override;
    void sourceStatement(const std::string& sql) override;
    void runFinished(const RunResult& result) override;

    // The JSON line of a summary.
    static std::string SummaryJson(const RunResult& result);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kEventInterval{100};

    void write(const std::string& json);
    void writeCounters(const TableCounters& counters);

    CopyProgress& human_;
    std::FILE* out_;
    std::string table_;
    std::optional<TableCounters> unsent_;  // the latest counters not yet written
    Clock::time_point lastSent_{};
    Clock::time_point created_ = Clock::now();
};

}  // namespace app
