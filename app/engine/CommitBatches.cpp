/*
 * Commits in batches only for SQLite and MariaDB destinations, counting posted rows in pending_
 * and committing then reopening a transaction every kRowsPerCommit rows. Other drivers never have
 * a transaction opened here. begin goes before the first row and finish after the last, and
 * destruction with a transaction still open rolls it back.
 */
#include "engine/CommitBatches.h"

#include "dbaccess/Connection.h"

namespace converter {

CommitBatches::CommitBatches(db::Connection& destination)
    : destination_(destination),
      batched_(destination.driverKind() == db::DriverKind::SQLite || destination.driverKind() == db::DriverKind::MariaDB) {}

CommitBatches::~CommitBatches() {
    // Left by an error: whatever was not committed is not kept.
    if (destination_.inTransaction()) {
        // Rollback errors are swallowed so the destructor never throws.
        try {
            destination_.rollback();
        } catch (const db::Error&) {
        }
    }
}

void CommitBatches::begin() {
    if (batched_) destination_.beginTransaction();
}

void CommitBatches::rowPosted() {
    if (!batched_) return;
    // The 10000th pending row commits the batch and opens the next one.
    if (++pending_ >= kRowsPerCommit) {
        commit();
        destination_.beginTransaction();
    }
}

// With nothing pending there is nothing to lose, so even a deadlock or a lost connection does not
// count as undoing a batch.
bool CommitBatches::undoesBatch(const db::Error& rowError) const {
    // SQLSTATE class 40: the server rolled the transaction back (deadlock, serialization).
    return batched_ && pending_ > 0 && (rowError.sqlState().rfind("40", 0) == 0 || rowError.isConnectionFailure());
}

void CommitBatches::finish() {
    if (batched_ && destination_.inTransaction()) commit();
}

void CommitBatches::commit() {
    try {
        destination_.commit();
    } catch (const db::Error& e) {
        // The count is taken before the reset, so the thrown error reports the rows of the batch
        // that failed.
        const long long lost = pending_;
        pending_ = 0;
        throw UnkeptRowsError(std::string("Commit failed: ") + e.what(), lost);
    }
    pending_ = 0;
}

}  // namespace converter
