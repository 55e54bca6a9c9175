#include "app/engine/CopyWorker.h"

#include <chrono>

#include "app/engine/KeyRangePlan.h"
#include "app/engine/RejectFile.h"
#include "app/engine/ResumeStep.h"
#include "app/engine/RunReport.h"
#include "app/engine/RunTexts.h"
#include "app/engine/SourceReader.h"
#include "app/engine/StateFile.h"
#include "app/engine/TableEnd.h"
#include "app/engine/TableJob.h"
#include "app/engine/TableLists.h"
#include "app/engine/WorkQueue.h"
#include "dbaccess/Connection.h"
#include "dbaccess/TableReader.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
using dbaccess::KeyRange;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A copy inside the server only saves time: where it cannot be planned, rows go the row path.
std::optional<dbaccess::InEngineCopy> PlanInEngine(dbaccess::Connection& source, dbaccess::Connection& destination,
                                                   const TableJob& job) {
    try {
        return dbaccess::InEngineCopy::Plan(source, destination, job.table, std::string(kBatchKey));
    } catch (const dbaccess::Error&) {
        return std::nullopt;
    }
}

// A table the server copies whole, in one statement.
bool WholeInEngine(const TableJob& job) { return job.inEngine && job.inEngine->wholeTables(); }

// The parts a table is cut into: a plain table, or a batch table the server copies whole, is one
// part; other batch tables are cut into key ranges. What lies below the key a resumed batch table
// goes on from is in the destination already.
TableRanges Parts(const TableJob& job, std::optional<std::int64_t> from, std::optional<std::int64_t> smallest,
                  int workers) {
    if (!job.batch || (WholeInEngine(job) && !from)) return {{KeyRange::All(), false}};
    TableRanges parts;
    if (from) parts.push_back({KeyRange::Between(std::nullopt, from), true});
    const std::vector<KeyRange> rest =
        WholeInEngine(job) ? std::vector<KeyRange>{KeyRange::Between(from, std::nullopt), KeyRange::NullKeys()}
                           : CutBatchTable(from, smallest, job.largestKey, job.sourceRows, workers);
    for (const KeyRange& range : rest) parts.push_back({range, false});
    return parts;
}

// What the state file records of a table, when resuming from one that records it.
const TableRanges* RecordedParts(const RecordedRun* recorded, const std::string& table) {
    if (!recorded) return nullptr;
    const auto parts = recorded->tables.find(table);
    return parts == recorded->tables.end() ? nullptr : &parts->second;
}

}  // namespace

CopyWorker::CopyWorker(int number, dbaccess::Connection& source, dbaccess::Connection& destination, RunContext& run)
    : number_(number), source_(source), destination_(destination), run_(run) {}

std::optional<std::string> CopyWorker::work() {
    for (bool first = true; !run_.cancelledNow(); first = false) {
        std::optional<WorkItem> item = run_.queue.take(number_);
        if (!item) break;
        // A connection lost in the last part is made again first.
        if (const std::optional<std::string> lost = first ? std::nullopt : reconnect()) {
            run_.queue.leave(number_, std::move(*item));
            return lost;
        }
        if (item->prepare)
            prepare(*item->job);
        else
            copy(*item);
    }
    if (run_.cancelledNow()) run_.queue.stop();
    writer_.reset();
    return std::nullopt;
}

// Nothing, or why a connection could not be made again.
std::optional<std::string> CopyWorker::reconnect() {
    try {
        source_.ensureConnected();
        destination_.ensureConnected();
        return std::nullopt;
    } catch (const dbaccess::Error& e) {
        writer_.reset();
        return e.what();
    }
}

WorkerStatus CopyWorker::status() const {
    const std::lock_guard<std::mutex> lock(statusMutex_);
    return {number_ + 1, statusTable_, statusPart_, partRows_.load()};
}

void CopyWorker::showPart(const TableJob* job, const std::string& part) {
    const std::lock_guard<std::mutex> lock(statusMutex_);
    statusTable_ = job ? job->entry() : std::string();
    statusPart_ = part;
    partRows_ = 0;
}

void CopyWorker::prepare(TableJob& job) {
    RunReport& report = run_.report;
    job.started = TableJob::Clock::now();
    showPart(&job, "preparing");
    report.tableStarted(job);
    std::vector<WorkItem> items;
    try {
        job.table = ReduceTableName(job.entry());
        job.batch = IsBatchTable(job.table);
        report.buttons(job, false, true);
        std::optional<std::int64_t> from;
        std::optional<TableRanges> recorded;
        if (run_.options.resume) {
            const TableRanges* record = RecordedParts(run_.recorded, job.table);
            const ResumeStep step =
                record ? PrepareRecordedResume(source_, destination_, job.table,
                                               job.batch ? std::string(kBatchKey) : std::string(), *record,
                                               run_.options.verify)
                       : PrepareResume(source_, destination_, job.table, job.batch, run_.options.verify);
            report.line(job, step.line);
            if (step.skip) {
                job.resumeComparison = step.comparison;
                job.stop(TableJob::Stop::Skipped);
            }
            from = step.fromKey;
            recorded = step.parts;
        } else if (report.deleteFromDestination()) {
            report.line(job, "Deleting from destination table...");
            dbaccess::DeleteAllRows(destination_, job.table);
        }
        if (job.stopped() == TableJob::Stop::None) {
            report.line(job, "Opening dest query...");
            writerFor(job);
            report.line(job, "Done.");
            // Several workers count every table before the run, for its progress.
            if (run_.workers == 1) job.sourceRows = CountOrNothing(source_, job.table);
            report.tableSize(job, job.sourceRows);
            if (run_.options.inEngineCopy) job.inEngine = PlanInEngine(source_, destination_, job);
            items = plan(job, from, std::move(recorded));
            report.line(job, "Entering main loop.");
        }
    } catch (const dbaccess::Error& e) {
        reportTableError(job, e.what(), keepWrittenRows(job));
        items.clear();
    }
    showPart(nullptr, "");
    if (run_.queue.planned(job, std::move(items))) CloseTable(job, run_, &source_, &destination_);
}

// The table's parts, recorded in the state file, and the work they make: one item per part, or
// one for them all where the table's rows must pass one writer.
std::vector<WorkItem> CopyWorker::plan(TableJob& job, std::optional<std::int64_t> from,
                                       std::optional<TableRanges> recorded) {
    RunReport& report = run_.report;
    std::optional<std::int64_t> smallest;
    if (job.batch) {
        report.line(job, "Finding minimum...");
        const std::string key(kBatchKey);
        dbaccess::TableReader reader(source_, job.table);
        smallest = reader.smallestKey(key, from);
        job.largestKey = reader.largestKey(key);
        const long long minimum = smallest.value_or(from.value_or(0));
        report.line(job, "Done with batch query, min=" + std::to_string(minimum));
        report.line(job, "Starting at " + key + " " + std::to_string(minimum));
    }
    const TableRanges parts = recorded ? std::move(*recorded) : Parts(job, from, smallest, run_.workers);
    if (run_.state) run_.state->planned(job.table, parts);

    std::vector<WorkItem> items;
    const bool oneWriter = run_.options.maxRowErrors > 0;
    for (const RangeState& part : parts) {
        if (part.done) continue;
        if (items.empty() || !oneWriter) items.push_back({&job, false, {}});
        items.back().ranges.push_back(part.range);
    }
    return items;
}

void CopyWorker::copy(WorkItem& item) {
    TableJob& job = *item.job;
    const bool cuttable = item.ranges.size() == 1;
    for (KeyRange& range : item.ranges) {
        if (stopping(job)) break;
        showPart(&job, range.text());
        if (!copyPart(job, range, cuttable)) break;
        if (run_.state) run_.state->done(job.table, range);
    }
    run_.queue.keysLeft(number_, std::nullopt);
    writer_.reset();
    showPart(nullptr, "");
    if (run_.queue.itemEnded(number_, job)) CloseTable(job, run_, &source_, &destination_);
}

// Copies one part and commits it; true when every row of it was read and written.
bool CopyWorker::copyPart(TableJob& job, KeyRange& range, bool cuttable) {
    try {
        dbaccess::TableWriter& writer = writerFor(job);
        if (job.copiesInEngine() && !stopping(job)) {
            const auto start = Clock::now();
            if (const auto copied = job.inEngine->copy(source_, destination_, range)) {
                job.rowsCopied(copied->rows, SecondsSince(start),
                               range.kind == KeyRange::Kind::AllRows ? job.largestKey : copied->largestKey);
                partRows_ += copied->rows;
                run_.report.rowCopied(job);
                return true;
            }
            job.inEngineRefused();
        }
        SourceReader reader(source_, job.table, job.batch ? std::string(kBatchKey) : std::string(), range, run_.report);
        const bool whole = copyRows(job, reader, range, cuttable);
        writer.finish();
        reportRefusedRows(job);
        job.addFits(writer.takeFitCounts());
        takeBackRowsNotAttempted(job);
        if (writer.stoppedAtRefusedRowLimit()) {
            job.stop(TableJob::Stop::RowErrorLimit);
            return false;
        }
        return whole;
    } catch (const dbaccess::UnkeptRowsError& e) {
        reportRefusedRows(job);
        if (writer_) job.addFits(writer_->takeFitCounts());
        reportTableError(job, e.what(), e.lostRows());
    } catch (const dbaccess::Error& e) {
        reportTableError(job, e.what(), keepWrittenRows(job));
    }
    return false;
}

// The row loop of one part; true when it read the part to its end.
bool CopyWorker::copyRows(TableJob& job, SourceReader& reader, KeyRange& range, bool cuttable) {
    dbaccess::TableWriter& writer = *writer_;
    auto start = Clock::now();
    bool haveRow = !stopping(job) && reader.openNext();
    double seekSeconds = SecondsSince(start);
    if (haveRow)
        writer.matchColumns(reader.columns(),
                            job.batch ? std::vector<std::string>{std::string(kBatchKey)} : std::vector<std::string>{});
    while (haveRow && !stopping(job) && !writer.stoppedAtRefusedRowLimit()) {
        job.rowAttempted(seekSeconds);
        start = Clock::now();
        writer.write(reader.row());
        job.rowPosted(SecondsSince(start), reader.currentKey());
        ++partRows_;
        reportRefusedRows(job);

        start = Clock::now();
        haveRow = reader.nextRow();
        if (!haveRow) {
            if (cuttable) offerCut(job, reader, range);
            haveRow = reader.openNext();
        }
        seekSeconds = SecondsSince(start);
        run_.report.rowCopied(job);
    }
    if (!haveRow) job.readingTook(seekSeconds);
    return !haveRow;
}

// Between two key windows: the keys left are told, and when a worker with nothing to do waits
// for it, the range is cut in two and its rest handed over, recorded in the state file first.
void CopyWorker::offerCut(TableJob& job, SourceReader& reader, KeyRange& range) {
    const std::optional<std::int64_t> next = reader.nextWindow();
    const std::optional<std::int64_t> end = range.to ? range.to : job.largestKey;
    run_.queue.keysLeft(number_, next && end ? std::optional(*end - *next) : std::nullopt);
    if (!next || !run_.queue.cutWanted(number_)) return;
    const std::optional<std::int64_t> at = SplitPoint(range, *next, job.largestKey);
    if (!at) return run_.queue.cut(number_, job, std::nullopt);
    if (run_.state) run_.state->split(job.table, range, *at);
    const KeyRange rest = KeyRange::Between(*at, range.to);
    range.to = *at;
    reader.endBefore(*at);
    run_.queue.cut(number_, job, rest);
    showPart(&job, range.text());
}

dbaccess::TableWriter& CopyWorker::writerFor(TableJob& job) {
    if (!writer_ || writerJob_ != &job) {
        writer_.reset();
        writer_.emplace(destination_, job.table, run_.options.maxRowErrors, run_.options.zeroDatesToNull);
        writerJob_ = &job;
        notAttemptedTaken_ = 0;
    }
    return *writer_;
}

// Rows the destination refused: each is a row error, its line the server's message and the
// row's key, and a line of the reject file when there is one. A row written with a value cut
// to fit is an error too, though it stays posted.
void CopyWorker::reportRefusedRows(TableJob& job) {
    if (!writer_) return;
    for (const dbaccess::RefusedRow& row : writer_->takeRefusedRows()) {
        run_.report.line(job, RefusedRowLine(job.table, row.message, row.key));
        if (run_.options.rejects) run_.options.rejects->write(job.table, row);
        run_.report.countError();
        job.countError(true);
        if (!row.kept) job.takeBack(0, 1);
    }
}

// Rows read after the last refused row allowed were never written: neither attempted nor posted.
void CopyWorker::takeBackRowsNotAttempted(TableJob& job) {
    const long long notAttempted = writer_->rowsNotAttempted();
    job.takeBack(notAttempted - notAttemptedTaken_, notAttempted - notAttemptedTaken_);
    notAttemptedTaken_ = notAttempted;
}

// One "***" line, the rows the destination did not keep taken off the posted count; the table
// stops, and its closing line comes when its last part is over.
void CopyWorker::reportTableError(TableJob& job, const std::string& message, long long lostRows) {
    job.takeBack(0, lostRows);
    run_.report.line(job, lostRows > 0 ? UnkeptRowsErrorLine(message, lostRows) : TableErrorLine(message));
    run_.report.countError();
    job.countError(false);
    job.stop(TableJob::Stop::TableError);
    writer_.reset();
    if (lostRows > 0) run_.report.rowCopied(job);
}

// A table error outside the writer leaves the rows written before it in the destination, as a
// row-by-row commit would have; returns how many of them could not be kept.
long long CopyWorker::keepWrittenRows(TableJob& job) {
    if (!writer_ || writerJob_ != &job) return 0;
    try {
        writer_->finish();
        reportRefusedRows(job);
    } catch (const dbaccess::UnkeptRowsError& e) {
        return e.lostRows();
    }
    return 0;
}

bool CopyWorker::stopping(const TableJob& job) const {
    return run_.cancelledNow() || job.stopped() != TableJob::Stop::None;
}

}  // namespace app
