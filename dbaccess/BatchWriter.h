#pragma once
// Writes the batches of one table's bulk copy into the destination, in order, from the thread
// that has the destination's connection while the copy runs:
// - each batch the fastest way its statement knows (the server's bulk load or a parameter array,
//   inside a savepoint, one INSERT listing its rows, or row by row); a batch the server refuses is
//   written again row by row, so that each refused row is known by its own error and every other
//   row is kept;
// - inside a transaction committed every kRowsPerCommit rows or kBytesPerCommit bytes where a
//   refused row undoes only itself, else each row commits on its own;
// - up to the most refused rows allowed: the rows after the last one allowed are not attempted;
// - until an error that ends writes, or a transaction the database rolled back: it then keeps
//   what can be kept (commits while the transaction is open) and counts the rows that are not
//   in the destination, and writes nothing more.
// The other thread reads what it found through the calls marked so, which may come at any time.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/InsertBatch.h"
#include "dbaccess/RefusedRow.h"
#include "dbaccess/UnkeptRowsError.h"

namespace dbaccess {

class Statement;

class BatchWriter {
public:
    // Each commit syncs the disk (about 70 ms here on SQLite), so commits come by volume.
    static constexpr long long kRowsPerCommit = 50000;
    static constexpr std::size_t kBytesPerCommit = 64 * 1024 * 1024;

    // `maxRefused`: the most refused rows allowed, 0 for no limit.
    BatchWriter(Connection& connection, std::string table, long long maxRefused);
    ~BatchWriter();
    BatchWriter(const BatchWriter&) = delete;
    BatchWriter& operator=(const BatchWriter&) = delete;

    // Writes a batch, or counts its rows once the writing has stopped. Database errors end the
    // writing and are kept for the other thread, never raised.
    void write(InsertBatch& batch);
    // Commits what was written, once no batch is being written; a failure ends the writing.
    void finish();
    // Rolls back what was written and not committed, once no batch is being written.
    void abandon();

    // From the other thread: refused rows since the last call, in row order.
    std::vector<RefusedRow> takeRefused();
    // From the other thread: whether the most refused rows allowed were reached, and how many
    // rows handed over were then left out.
    bool limitReached() const;
    long long notAttempted() const;
    // From the other thread: the error that ended the writing, with the rows counted as
    // written that are not in the destination; nothing while it goes on.
    std::optional<UnkeptRowsError> failure() const;

private:
    enum class State { Writing, LimitReached, Failed };

    Statement* statementFor(const InsertBatch& batch);
    void writeRows(InsertBatch& batch, Statement* statement);
    bool writeTogether(InsertBatch& batch, Statement& statement);
    void backToBatchStart();
    void writeOneByOne(InsertBatch& batch, Statement* statement);
    void savepointStatement(std::string ServerTraits::SavepointSql::*verb);
    void report(RefusedRow row);
    void commit();
    void end(const Error& error, long long unwritten, const char* what);
    void drop(const InsertBatch& batch);

    Connection& connection_;
    const std::string table_;
    const long long maxRefused_;
    std::map<std::string, std::unique_ptr<Statement>> statements_;
    long long pending_ = 0;         // rows written in the open transaction
    std::size_t pendingBytes_ = 0;  // bytes of values written in the open transaction
    std::size_t handled_ = 0;       // rows of the batch being written that are done with

    mutable std::mutex mutex_;  // guards what follows, which the other thread reads
    State state_ = State::Writing;
    std::vector<RefusedRow> refused_;
    long long refusedCount_ = 0;
    long long notAttempted_ = 0;
    std::optional<Error> cause_;
    std::string failureMessage_;
    long long lostRows_ = 0;
};

}  // namespace dbaccess
