#include "dbaccess/BatchWriter.h"

#include "dbaccess/ErrorKinds.h"
#include "dbaccess/Session.h"

namespace dbaccess {
namespace {

const char* const kSavepoint = "conv_post_batch";
// Statements kept prepared: a table's rows use one INSERT, or a few where NOT NULL columns
// are left to their defaults for some rows.
constexpr std::size_t kKeptStatements = 8;

}  // namespace

BatchWriter::BatchWriter(Connection& connection, std::string table, long long maxRefused)
    : connection_(connection), table_(std::move(table)), maxRefused_(maxRefused) {}

BatchWriter::~BatchWriter() = default;

// The batch's statement: the engine's bulk load where it has one for rows of every column,
// else the batch's INSERT.
Statement* BatchWriter::statementFor(const InsertBatch& batch) {
    const std::string& sql = batch.sql();
    if (sql.empty()) return nullptr;  // the batch holds rows refused before they were sent only
    if (const auto kept = statements_.find(sql); kept != statements_.end()) return kept->second.get();
    if (statements_.size() >= kKeptStatements) statements_.clear();
    Session& session = connection_.session();
    std::unique_ptr<Statement> statement;
    if (batch.wholeRows()) statement = session.prepareBulk(table_, batch.columns(), sql);
    if (!statement) statement = session.prepare(sql);
    return (statements_[sql] = std::move(statement)).get();
}

void BatchWriter::write(InsertBatch& batch) {
    if (state_ != State::Writing) return drop(batch);
    handled_ = 0;
    try {
        Statement* statement = statementFor(batch);
        if (statement && statement->keepsTransactionWhenRefused() && !connection_.inTransaction())
            connection_.beginTransaction();
        writeRows(batch, statement);
        pendingBytes_ += batch.valueBytes();
        if (connection_.inTransaction() && (pending_ >= kRowsPerCommit || pendingBytes_ >= kBytesPerCommit)) commit();
    } catch (const Error& e) {
        const bool transactionLost = connection_.inTransaction() && !connection_.session().transactionOpenAfter(e);
        end(e, static_cast<long long>(batch.size() - handled_), transactionLost ? "Transaction rolled back: " : "");
    }
}

void BatchWriter::writeRows(InsertBatch& batch, Statement* statement) {
    // Rows go together where the statement has a faster way and a refused row undoes only
    // itself; rows refused before they were sent keep their order among the others' errors.
    const bool together = statement && statement->manyRows() != ManyRows::OneByOne && connection_.inTransaction() &&
                          batch.size() > 1 && !batch.holdsRefusals();
    if (!together) return writeOneByOne(batch, statement);
    // A refused parameter array or load may have written some of its rows: it runs inside a
    // savepoint. A refused INSERT that lists every row wrote none and needs none.
    const bool savepoint = LeavesPartialRows(statement->manyRows());
    if (savepoint) savepointStatement(&ServerTraits::SavepointSql::set);
    if (!writeTogether(batch, *statement)) {
        if (savepoint) savepointStatement(&ServerTraits::SavepointSql::rollBack);
        writeOneByOne(batch, statement);
    }
    if (savepoint) savepointStatement(&ServerTraits::SavepointSql::release);
}

// Sets the batch's savepoint, rolls back to it or releases it, as the server writes it.
void BatchWriter::savepointStatement(std::string ServerTraits::SavepointSql::*verb) {
    const std::string& text = connection_.traits().savepoint.*verb;
    if (!text.empty()) connection_.session().execute(text + kSavepoint, {});
}

bool BatchWriter::writeTogether(InsertBatch& batch, Statement& statement) {
    std::vector<const std::vector<BoundValue>*> rows;
    rows.reserve(batch.size());
    for (const QueuedRow& row : batch.rows()) rows.push_back(&row.values);
    bool written = false;
    try {
        written = statement.runMany(rows);
    } catch (const Error&) {
        // None of the batch's rows is kept: back to before them, where the transaction allows it.
        if (LeavesPartialRows(statement.manyRows())) try {
                savepointStatement(&ServerTraits::SavepointSql::rollBack);
            } catch (const Error&) {
                // The transaction went with the error; nothing of the batch is left either way.
            }
        throw;
    }
    if (written) {
        pending_ += static_cast<long long>(batch.size());
        handled_ = batch.size();
    }
    return written;
}

void BatchWriter::writeOneByOne(InsertBatch& batch, Statement* statement) {
    const bool inTransaction = connection_.inTransaction();
    for (QueuedRow& row : batch.rows()) {
        if (state_ != State::Writing) {
            const std::lock_guard<std::mutex> lock(mutex_);
            notAttempted_ += static_cast<long long>(batch.size() - handled_);
            handled_ = batch.size();
            return;
        }
        if (row.refusal) {
            report(std::move(*row.refusal));
            ++handled_;
            continue;
        }
        try {
            statement->run(row.values);
            if (inTransaction) ++pending_;
        } catch (const Error& e) {
            if (EndsBatch(e) || (inTransaction && !connection_.session().transactionOpenAfter(e))) throw;
            // A value cut to fit is an error though the row is written with it.
            const bool kept = e.kind() == ErrorKind::ValueCut;
            if (kept && inTransaction) ++pending_;
            report(
                {e.what(), e.sqlState(), std::move(row.key), FieldsOf(batch.columns(), std::move(row.values)), kept});
        }
        ++handled_;
    }
}

void BatchWriter::report(RefusedRow row) {
    const std::lock_guard<std::mutex> lock(mutex_);
    refused_.push_back(std::move(row));
    ++refusedCount_;
    if (maxRefused_ > 0 && refusedCount_ >= maxRefused_) state_ = State::LimitReached;
}

void BatchWriter::drop(const InsertBatch& batch) {
    const std::lock_guard<std::mutex> lock(mutex_);
    (state_ == State::Failed ? lostRows_ : notAttempted_) += static_cast<long long>(batch.size());
}

void BatchWriter::finish() {
    if (state_ != State::Failed && connection_.inTransaction()) commit();
}

void BatchWriter::commit() {
    try {
        connection_.commit();
    } catch (const Error& e) {
        return end(e, 0, "Commit failed: ");
    }
    pending_ = 0;
    pendingBytes_ = 0;
}

// `unwritten` rows of the batch are known not to be written. The rows written before them are
// committed while the transaction is open; what is not committed is counted as lost too.
void BatchWriter::end(const Error& error, long long unwritten, const char* what) {
    long long lost = unwritten;
    bool committed = false;
    if (connection_.inTransaction()) {
        if (connection_.session().transactionOpenAfter(error)) {
            try {
                connection_.commit();
                committed = true;
            } catch (const Error&) {
                // The commit rolled back; the rows it held are counted below.
            }
        }
        if (!committed && connection_.inTransaction()) {
            try {
                connection_.rollback();
            } catch (const Error&) {
                // Whatever the server still held of the transaction is gone with it.
            }
        }
    }
    if (!committed) lost += pending_;
    pending_ = 0;
    pendingBytes_ = 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::Failed;
    cause_ = error;
    failureMessage_ = what + std::string(error.what());
    lostRows_ += lost;
}

void BatchWriter::abandon() {
    if (!connection_.inTransaction()) return;
    try {
        connection_.rollback();
    } catch (const Error&) {
        // The connection is gone; nothing uncommitted is kept either way.
    }
}

std::vector<RefusedRow> BatchWriter::takeRefused() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(refused_, {});
}

bool BatchWriter::limitReached() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::LimitReached;
}

long long BatchWriter::notAttempted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return notAttempted_;
}

std::optional<UnkeptRowsError> BatchWriter::failure() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!cause_) return std::nullopt;
    return UnkeptRowsError(failureMessage_, lostRows_, *cause_);
}

}  // namespace dbaccess
