/*
 * Builds the texts a copy run shows: the message lines of its log and the labels of a table's
 * counters. Numbers with decimals go through TwoDecimals(). It formats them the same way
 * everywhere, then puts in the decimal separator of the user's locale, which is read once. A table
 * error, and each line built from one, begins with "***". FormatCounters() gathers the labels of
 * one table's counters. It leaves out a rate until time has been measured, and the last value
 * until a key was read.
 */
#include "app/engine/RunTexts.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <locale>

#include "app/engine/TableLists.h"

namespace app {
namespace {

// `days` times 86400 is seconds, so dividing by days, 3600 and 24 gives rows per second. For
// example, 1000 rows over 20 seconds, passed as 20/86400 days, give "50.00 rps".
std::string RateText(const char* what, long long attempted, double days) {
    return what + TwoDecimals(static_cast<double>(attempted) / days / 3600 / 24) + " rps";
}

// Names joined with ", ", as in "a, b, c".
std::string Listed(const std::vector<std::string>& names) { return fmt::format("{}", fmt::join(names, ", ")); }

}  // namespace

char LocaleDecimalSeparator() {
    // The static is set on the first call only; every later call reuses it.
    static const char separator = [] {
        try {
            // The empty name takes the locale from the environment; the constructor throws
            // std::runtime_error when that name is not known.
            return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
        } catch (const std::runtime_error&) {
            return '.';  // an unknown locale name in the environment
        }
    }();
    return separator;
}

std::string TwoDecimals(double value) {
    // fmt's "{:.2f}" ignores the locale and always writes '.', which is then swapped. So 3.14159
    // becomes "3.14", or "3,14" where the locale's separator is a comma. A text with no '.' is
    // left as it is.
    std::string number = fmt::format("{:.2f}", value);
    if (const auto dot = number.find('.'); dot != std::string::npos) number[dot] = LocaleDecimalSeparator();
    return number;
}

std::string CurrentTableLabel(const std::string& entry) { return "Current table: " + entry; }

std::string CurrentTableLine(const std::string& entry) {
    // The same text as CurrentTableLabel(), followed by a space and a rule of 50 '=' characters.
    return "Current table: " + entry + " " + std::string(50, '=');
}

std::string PostedLabel(long long posted) { return std::to_string(posted) + " rows posted"; }

std::string LastValueLabel(const std::string& keyText) { return "Last val: " + keyText; }

std::string PostRateLabel(long long attempted, double days) { return RateText("Post time: ", attempted, days); }

std::string SeekRateLabel(long long attempted, double days) { return RateText("Seek time: ", attempted, days); }

std::string CompletedLine(long long attempted, long long posted) {
    return "Completed. " + std::to_string(attempted) + " rows attempted, " + std::to_string(posted) + " posted.";
}

std::string CancelledLine(long long attempted, long long posted) {
    return "CANCELLED. " + std::to_string(attempted) + " rows attempted, " + std::to_string(posted) + " posted.";
}

std::string FailedLine(long long attempted, long long posted) {
    return "FAILED. " + std::to_string(attempted) + " rows attempted, " + std::to_string(posted) + " posted.";
}

std::string ExitLine(long long errors) { return "Exiting loop, " + std::to_string(errors) + " errors."; }

std::string TableErrorLine(const std::string& message) { return "***" + message; }

std::string UnkeptRowsErrorLine(const std::string& message, long long lostRows) {
    // A message "lost connection" with 12 rows gives "***lost connection (12 posted rows not
    // kept)".
    return TableErrorLine(fmt::format("{} ({} posted rows not kept)", message, lostRows));
}

std::string RowErrorLimitLine(long long limit) {
    return fmt::format("Stopped after {} row errors, the most allowed for one table.", limit);
}

std::string RunStoppedLine(const std::string& message) {
    // Goes through TableErrorLine(), as RefusedRunLine() does, so both start with "***".
    return TableErrorLine("Run stopped, a lost connection could not be made again: " + message);
}

std::string RefusedRunLine(const std::string& reason) {
    return TableErrorLine("Run refused, nothing changed: " + reason);
}

std::string SameDatabaseReason(const std::string& database) {
    return "the source and the destination are the same database (" + database + ").";
}

std::string MissingSourceTablesReason(std::string_view typeName, const std::vector<std::string>& tables) {
    return fmt::format("the source has no table {} of the {} type. Is the database type right?", Listed(tables),
                       typeName);
}

std::string MissingColumnsLine(const std::string& table, const std::vector<std::string>& columns) {
    return fmt::format("Warning: {}: the destination has no column {}; the source's values there are not copied.",
                       table, Listed(columns));
}

std::string RefusedRowLine(const std::string& table, const std::string& message, const std::string& key) {
    return message + " (" + table + " " + key + ")";
}

std::string VerifiedLine(long long rows) { return fmt::format("Verified: {} rows, checksum equal", rows); }

std::string VerifiedExceptLine(long long rows) {
    return fmt::format("Verified: {} rows, the other columns' checksums match", rows);
}

std::string InexactColumnLine(const std::string& column, const std::string& reason) {
    return fmt::format("Verify: {} cannot be verified exactly: {}", column, reason);
}

std::string RoundedValuesLine(const std::string& table, const dbaccess::ColumnFitCount& fit) {
    return fmt::format("Warning: {}.{}: {} values rounded to the destination's precision ({})", table, fit.column,
                       fit.counts.rounded, fit.precision);
}

std::string ZeroDatesNulledLine(const std::string& table, const dbaccess::ColumnFitCount& fit) {
    return fmt::format("{}.{}: {} zero dates written as NULL", table, fit.column, fit.counts.zeroDatesNulled);
}

std::string VerifyFailedLine(long long sourceRows, long long destinationRows, const std::string& sourceChecksum,
                             const std::string& destinationChecksum) {
    // When the row counts differ, only the counts are given; the checksums are shown only when the
    // counts agree.
    if (sourceRows != destinationRows)
        return fmt::format("Verify FAILED: {} rows in the source, {} in the destination", sourceRows, destinationRows);
    return fmt::format("Verify FAILED: {} rows on both sides, checksums differ (source {}, destination {})", sourceRows,
                       sourceChecksum, destinationChecksum);
}

std::string ResumeSkippedLine(long long rows, bool checksumCompared) {
    return fmt::format("Resume: the destination holds all {} rows{}; table skipped.", rows,
                       checksumCompared ? ", checksum equal" : "");
}

std::string ResumeFromKeyLine(long long destinationRows, long long sourceRows, long long largestKey,
                              long long fromKey) {
    // kBatchKey from TableLists.h is printed before both keys, the largest one held and the one
    // copying starts again from.
    return fmt::format("Resume: the destination holds {} of {} rows, up to {} {}; copying again from {} {}.",
                       destinationRows, sourceRows, kBatchKey, largestKey, kBatchKey, fromKey);
}

std::string ResumeCopyAgainLine(long long destinationRows, long long sourceRows) {
    return fmt::format("Resume: the destination holds {} of {} rows; emptying it and copying again.", destinationRows,
                       sourceRows);
}

std::string ResumeRecordedSkippedLine(bool checksumCompared) {
    return fmt::format("Resume: the state file records the table as copied{}; table skipped.",
                       checksumCompared ? ", checksum equal" : "");
}

std::string ResumePartsLine(long long copiedParts, long long parts) {
    // The ranges deleted and copied again are parts - copiedParts: 7 of 10 recorded gives "the
    // other 3".
    return fmt::format(
        "Resume: the state file records {} of {} key ranges as copied; deleting the rows of the other {} and copying "
        "them again.",
        copiedParts, parts, parts - copiedParts);
}

std::string OtherRunStateReason(const std::string& path, const std::string& recordedRun) {
    return fmt::format("the state file {} records another run ({}).", path, recordedRun);
}

std::string ConnectionNotOpenedLine(int number, int connections, const std::string& message) {
    // Connections are numbered from 1, and the run keeps those before the one that failed. So
    // connection 3 of 4 not opened gives "going on with 2".
    return fmt::format("Warning: connection {} of {} not opened: {}; going on with {}.", number, connections, message,
                       number - 1);
}

std::string ConnectionLeftLine(int number, const std::string& message) {
    return fmt::format("Warning: connection {} was lost and could not be made again: {}; the others went on.", number,
                       message);
}

CounterTexts FormatCounters(const TableCounters& counters) {
    // Seconds are turned into days here and back into seconds in RateText(), so the rates come out
    // in rows per second.
    constexpr double kSecondsPerDay = 86400.0;
    CounterTexts texts{PostedLabel(counters.posted), std::nullopt, std::nullopt, std::nullopt};
    // A rate is given only when its time is above zero, which also keeps RateText() from dividing
    // by zero.
    if (counters.postSeconds > 0)
        texts.postRate = PostRateLabel(counters.attempted, counters.postSeconds / kSecondsPerDay);
    if (counters.seekSeconds > 0)
        texts.seekRate = SeekRateLabel(counters.attempted, counters.seekSeconds / kSecondsPerDay);
    // The last key is shown as a plain integer.
    if (counters.lastKey) texts.lastValue = LastValueLabel(std::to_string(*counters.lastKey));
    return texts;
}

}  // namespace app
