/*
 * Closes one table once its last part is over. It first reports the value-fit counts, then chooses
 * the outcome from the job's stop reason and the run's cancel state, and writes the closing line.
 * It verifies a completed copy, re-enables the buttons and hands a TableSummary to the report.
 * ReportComparison turns a TableComparison into lines and error counts. Verify wraps CompareTables
 * so that a failure to compare turns the table into a failed one.
 */
#include "app/engine/TableEnd.h"

#include "app/engine/CopyWorker.h"
#include "app/engine/RunReport.h"
#include "app/engine/RunTexts.h"
#include "app/engine/TableJob.h"
#include "dbaccess/Error.h"

namespace app {
namespace {

// A verified table's line; a mismatch is an error of the run.
void ReportComparison(TableJob& job, RunReport& report, const TableComparison& comparison, TableSummary& summary) {
    // `verified` is set either way, so a mismatch leaves it false.
    summary.verified = comparison.equal();
    // Inexact columns are reported before the verdict, whether or not the checksums match.
    for (const InexactColumn& column : comparison.inexact)
        report.line(job, InexactColumnLine(column.column, column.reason));
    if (comparison.equal())
        return report.line(job, comparison.inexact.empty() ? VerifiedLine(comparison.source.rows)
                                                           : VerifiedExceptLine(comparison.source.rows));
    report.line(job, VerifyFailedLine(comparison.source.rows, comparison.destination.rows, comparison.source.checksum,
                                      comparison.destination.checksum));
    // A mismatch counts three times: a run error, a run verify mismatch, and a table error that is
    // not a row error.
    report.countError();
    report.countVerifyMismatch();
    job.countError(false);
}

// The verify after a completed copy; a failure to compare is a table error after all.
void Verify(TableJob& job, RunContext& run, dbaccess::Connection& source, dbaccess::Connection& destination,
            TableSummary& summary) {
    try {
        ReportComparison(job, run.report, CompareTables(source, destination, job.table), summary);
    } catch (const dbaccess::Error& e) {
        run.report.line(job, TableErrorLine(e.what()));
        run.report.countError();
        job.countError(false);
        summary.outcome = TableOutcome::Failed;
        const TableCounters counters = job.counters();
        run.report.line(job, FailedLine(counters.attempted, counters.posted));
    }
}

}  // namespace

void CloseTable(TableJob& job, RunContext& run, dbaccess::Connection* source, dbaccess::Connection* destination,
                bool runStopped) {
    RunReport& report = run.report;
    const TableCounters counters = job.counters();
    // Fit lines come before the closing line, and only for counts above zero.
    for (const dbaccess::ColumnFitCount& fit : job.fits()) {
        if (fit.counts.rounded > 0) report.line(job, RoundedValuesLine(job.table, fit));
        if (fit.counts.zeroDatesNulled > 0) report.line(job, ZeroDatesNulledLine(job.table, fit));
    }
    TableSummary summary;
    summary.table = job.entry();
    // Failed is the default, so the row-error-limit and table-error branches need not set it.
    summary.outcome = TableOutcome::Failed;
    switch (job.stopped()) {
        case TableJob::Stop::Skipped:
            summary.outcome = TableOutcome::Skipped;
            report.line(job, CompletedLine(0, 0));
            // A skipped resumed table reports the comparison that showed it whole, so it can end
            // up verified without a verify pass.
            if (job.resumeComparison) ReportComparison(job, report, *job.resumeComparison, summary);
            break;
        case TableJob::Stop::RowErrorLimit:
            report.line(job, RowErrorLimitLine(run.options.maxRowErrors));
            report.line(job, FailedLine(counters.attempted, counters.posted));
            break;
        case TableJob::Stop::TableError:
        case TableJob::Stop::None:
            // Cancel is checked first, so a table error that comes during a cancel reads as
            // CANCELLED.
            if (run.cancelledNow()) {
                summary.outcome = TableOutcome::Cancelled;
                report.line(job, CancelledLine(counters.attempted, counters.posted));
            } else if (job.stopped() == TableJob::Stop::TableError || runStopped) {
                report.line(job, FailedLine(counters.attempted, counters.posted));
            } else {
                summary.outcome = TableOutcome::Completed;
                report.line(job, CompletedLine(counters.attempted, counters.posted));
                // The verify needs the option and both connections; a null connection silently
                // skips it.
                if (run.options.verify && source && destination) Verify(job, run, *source, *destination, summary);
            }
            break;
    }
    report.buttons(job, true, false);
    summary.attempted = counters.attempted;
    summary.posted = counters.posted;
    summary.errors = job.errors();
    summary.rowErrors = job.rowErrors();
    // The time runs from job.started to now, so it includes any verify.
    summary.seconds = std::chrono::duration<double>(TableJob::Clock::now() - job.started).count();
    report.tableEnded(job, summary);
}

}  // namespace app
