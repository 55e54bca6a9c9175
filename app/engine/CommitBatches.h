#pragma once
// Keeps the rows a table copy posts: on servers where a failing statement undoes only itself
// (SQLite, MariaDB/InnoDB) rows are committed in batches inside a transaction; elsewhere each
// row is committed on its own (autocommit), so a row error can never undo other rows.

#include <string>

#include "dbaccess/Error.h"

namespace db {
class Connection;
}

namespace converter {

// Posted rows that did not reach the destination: a failed commit, or a server that rolled
// the open transaction back.
class UnkeptRowsError : public db::Error {
public:
    UnkeptRowsError(const std::string& message, long long lostRows) : db::Error(message), lostRows_(lostRows) {}
    long long lostRows() const { return lostRows_; }

private:
    long long lostRows_;
};

class CommitBatches {
public:
    static constexpr long long kRowsPerCommit = 10000;

    explicit CommitBatches(db::Connection& destination);
    ~CommitBatches();
    CommitBatches(const CommitBatches&) = delete;
    CommitBatches& operator=(const CommitBatches&) = delete;

    // Opens the first batch (a no-op when rows are committed one by one).
    void begin();
    // One more row posted; commits the batch when it is full.
    void rowPosted();
    // A posted row that the destination refused when its batch was written.
    void rowRefused() {
        if (pending_ > 0) --pending_;
    }
    // Whether a row error may have undone the whole open transaction, not just its statement.
    bool undoesBatch(const db::Error& rowError) const;
    // Commits what is pending and leaves autocommit on.
    void finish();
    // Rows posted since the last commit.
    long long pending() const { return pending_; }

private:
    void commit();

    db::Connection& destination_;
    bool batched_;
    long long pending_ = 0;
};

}  // namespace converter
