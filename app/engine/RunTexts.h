#pragma once
// The message lines and label texts of the copy run.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/CopyProgress.h"
#include "dbaccess/ValueFit.h"

namespace app {

std::string CurrentTableLabel(const std::string& entry);
std::string CurrentTableLine(const std::string& entry);
std::string PostedLabel(long long posted);
std::string LastValueLabel(const std::string& keyText);
// Rows per second with two decimals and the decimal separator of the user's locale;
// `days` is the accumulated duration in days.
std::string PostRateLabel(long long attempted, double days);
std::string SeekRateLabel(long long attempted, double days);
std::string CompletedLine(long long attempted, long long posted);
std::string CancelledLine(long long attempted, long long posted);
// The closing line of a table that ended with a table error.
std::string FailedLine(long long attempted, long long posted);
std::string ExitLine(long long errors);

// A table error is its message after "***".
std::string TableErrorLine(const std::string& message);
// A table error that left rows counted as posted out of the destination.
std::string UnkeptRowsErrorLine(const std::string& message, long long lostRows);
// A table that stopped at the most row errors allowed.
std::string RowErrorLimitLine(long long limit);
// The run ends before its next table: a connection lost could not be made again.
std::string RunStoppedLine(const std::string& message);

// Checks before a run changes anything: the reason a run is refused, and a table whose
// destination lacks some of the source's columns.
std::string RefusedRunLine(const std::string& reason);
std::string SameDatabaseReason(const std::string& database);
std::string MissingSourceTablesReason(std::string_view typeName, const std::vector<std::string>& tables);
std::string MissingColumnsLine(const std::string& table, const std::vector<std::string>& columns);
// A refused row: the server's message, then the table and the row's key.
std::string RefusedRowLine(const std::string& table, const std::string& message, const std::string& key);

// Verifying a table after its copy.
std::string VerifiedLine(long long rows);
// A verify that left out columns whose values a reader cannot get exactly, one line for each.
std::string VerifiedExceptLine(long long rows);
std::string InexactColumnLine(const std::string& column, const std::string& reason);
// Values a destination column holds with less precision, or zero dates written as NULL.
std::string RoundedValuesLine(const std::string& table, const dbaccess::ColumnFitCount& fit);
std::string ZeroDatesNulledLine(const std::string& table, const dbaccess::ColumnFitCount& fit);
std::string VerifyFailedLine(long long sourceRows, long long destinationRows, const std::string& sourceChecksum,
                             const std::string& destinationChecksum);

// Resuming an interrupted run: a table already whole, a batch table continued from a key, a
// table copied again.
std::string ResumeSkippedLine(long long rows, bool checksumCompared);
std::string ResumeFromKeyLine(long long destinationRows, long long sourceRows, long long largestKey, long long fromKey);
std::string ResumeCopyAgainLine(long long destinationRows, long long sourceRows);
// Resuming from the state file: a table recorded as copied, a batch table some of whose key
// ranges were copied.
std::string ResumeRecordedSkippedLine(bool checksumCompared);
std::string ResumePartsLine(long long copiedParts, long long parts);
// A state file that records another run than the one asked for: why the run is refused.
std::string OtherRunStateReason(const std::string& path, const std::string& recordedRun);

// Runs with several connections: a further connection that could not be opened, and one lost
// and not made again while the others went on.
std::string ConnectionNotOpenedLine(int number, int connections, const std::string& message);
std::string ConnectionLeftLine(int number, const std::string& message);

// The labels a table's counters show; a label is absent until the table's counters give it
// a value (the rates until time was measured, the last key until one was read).
struct CounterTexts {
    std::string posted;
    std::optional<std::string> postRate;
    std::optional<std::string> seekRate;
    std::optional<std::string> lastValue;
};
CounterTexts FormatCounters(const TableCounters& counters);

// The user's locale decimal separator, read once.
char LocaleDecimalSeparator();
// A number with two decimals and that separator.
std::string TwoDecimals(double value);

}  // namespace app
