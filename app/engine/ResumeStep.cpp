/*
 * Decides how each table resumes and deletes from the destination what will be copied again.
 * PrepareResume works from row counts, plus a checksum comparison when verifying, for tables the
 * state file does not record. PrepareRecordedResume works from the recorded parts and deletes only
 * those not done. Both return a ResumeStep whose line reports the decision.
 */
#include "app/engine/ResumeStep.h"

#include <algorithm>
#include <tuple>

#include "app/engine/RunTexts.h"
#include "app/engine/TableLists.h"
#include "dbaccess/TableReader.h"
#include "dbaccess/TableWriter.h"

namespace app {
namespace {

using dbaccess::KeyRange;

// The parts not done, neighbouring key ranges joined: one statement deletes each.
std::vector<KeyRange> PartsToDelete(const TableRanges& recorded) {
    std::vector<KeyRange> parts;
    for (const RangeState& part : recorded)
        if (!part.done) parts.push_back(part.range);
    // In key order, a range open below first.
    const auto order = [](const KeyRange& part) {
        // Sort key: kind first, then a range with no lower bound before bounded ones, then by
        // lower bound.
        return std::tuple(part.kind, part.from.has_value(), part.from.value_or(0));
    };
    std::sort(parts.begin(), parts.end(), [&](const KeyRange& a, const KeyRange& b) { return order(a) < order(b); });
    std::vector<KeyRange> joined;
    for (const KeyRange& part : parts) {
        // Example: an undone part ending at 200 and the next starting at 200 join into one delete.
        // A range open above is never extended, and a null-key part is never joined.
        if (!joined.empty() && part.kind == KeyRange::Kind::Keys && joined.back().kind == KeyRange::Kind::Keys &&
            joined.back().to && part.from == joined.back().to)
            joined.back().to = part.to;
        else
            joined.push_back(part);
    }
    return joined;
}

}  // namespace

ResumeStep PrepareResume(dbaccess::Connection& source, dbaccess::Connection& destination, const std::string& table,
                         bool batch, bool verify) {
    const std::int64_t sourceRows = dbaccess::TableReader(source, table).rowCount();
    dbaccess::TableReader destinationReader(destination, table);
    const std::int64_t destinationRows = destinationReader.rowCount();

    ResumeStep step;
    // Equal counts are the cheap test; only when they agree is the slower comparison made, and its
    // result then decides.
    bool sameRows = sourceRows == destinationRows;
    if (sameRows && verify) {
        step.comparison = CompareTables(source, destination, table);
        sameRows = step.comparison->equal();
    }
    if (sameRows) {
        step.skip = true;
        step.line = ResumeSkippedLine(sourceRows, verify);
        return step;
    }

    const std::string key(kBatchKey);
    // Equal counts with another checksum: rows differ anywhere, not only after the largest key.
    const std::optional<std::int64_t> largest =
        batch && !step.comparison ? destinationReader.largestKey(key) : std::nullopt;
    // Example: largest key 12345 and a window of 1000 keys would give fromKey 11346; the
    // destination's rows from there up are deleted and copied again.
    if (largest) {
        step.fromKey = *largest - kKeyWindow + 1;
        dbaccess::DeleteRowsFromKey(destination, table, key, *step.fromKey);
        step.line = ResumeFromKeyLine(destinationRows, sourceRows, *largest, *step.fromKey);
    } else {
        dbaccess::DeleteAllRows(destination, table);
        step.line = ResumeCopyAgainLine(destinationRows, sourceRows);
    }
    return step;
}

ResumeStep PrepareRecordedResume(dbaccess::Connection& source, dbaccess::Connection& destination,
                                 const std::string& table, const std::string& key, const TableRanges& recorded,
                                 bool verify) {
    ResumeStep step;
    const auto done = std::count_if(recorded.begin(), recorded.end(), [](const RangeState& part) { return part.done; });
    // All parts done: skip, unless verification finds a difference.
    if (done == static_cast<long>(recorded.size())) {
        if (verify) step.comparison = CompareTables(source, destination, table);
        if (!step.comparison || step.comparison->equal()) {
            step.skip = true;
            step.line = ResumeRecordedSkippedLine(verify);
            return step;
        }
        // The comparison is always set here, since only an unequal result reaches this line; its
        // row counts fill the message.
        dbaccess::DeleteAllRows(destination, table);
        step.line = ResumeCopyAgainLine(step.comparison->destination.rows, step.comparison->source.rows);
        return step;
    }
    step.parts = recorded;
    // Without a key, or with a single all-rows part, no part can be deleted alone, so the table is
    // emptied. The destination count is read before the delete for the message.
    if (key.empty() || (recorded.size() == 1 && recorded.front().range.kind == KeyRange::Kind::AllRows)) {
        const std::int64_t destinationRows = dbaccess::TableReader(destination, table).rowCount();
        dbaccess::DeleteAllRows(destination, table);
        step.line = ResumeCopyAgainLine(destinationRows, dbaccess::TableReader(source, table).rowCount());
        return step;
    }
    // Each joined run of undone parts costs one delete statement; rows of done parts are kept.
    for (const KeyRange& part : PartsToDelete(recorded)) dbaccess::DeleteKeyRange(destination, table, key, part);
    step.line = ResumePartsLine(done, static_cast<long long>(recorded.size()));
    return step;
}

}  // namespace app
