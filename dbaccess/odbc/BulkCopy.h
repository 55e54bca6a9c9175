#pragma once
// FreeTDS's bulk copy into one table (the driver's bcp_* calls): a batch of rows loaded with
// bcp_sendrow and ended with bcp_batch, inside the connection's open transaction, which a bulk
// copy joins. Rows the driver cannot load safely go by the table's plain INSERT instead, in the
// same call: a value longer than 4,096 bytes (the driver writes such a value past its buffer),
// and a value the destination's column cannot hold (too long, out of range, a NULL in a NOT NULL
// column), which the driver would cut, store or refuse halfway through a row, breaking the load;
// the INSERT lets the server refuse it in its own words. A load the server refuses leaves the
// connection unable to load again: the bulk copies of the session are then spent, the batch is
// refused, and the session counts as lost until it is replaced.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/odbc/OdbcLink.h"

namespace dbaccess {

// Lets a connection load rows in bulk; set before it connects.
void AllowBulkCopies(SQLHDBC dbc);

class OdbcBulkCopy : public Statement {
public:
    // `columns`: every column of `table`, in the table's order; `insert`: the table's INSERT of
    // those columns, which writes single rows and the rows the load cannot take.
    OdbcBulkCopy(SQLHDBC dbc, std::shared_ptr<OdbcLink> link, std::string table, std::vector<ColumnInfo> columns,
                 std::unique_ptr<Statement> insert);

    std::int64_t run(const std::vector<BoundValue>& values) override { return insert_->run(values); }
    ManyRows manyRows() const override { return ManyRows::Bulk; }
    bool runMany(const std::vector<const std::vector<BoundValue>*>& rows) override;
    bool keepsTransactionWhenRefused() const override { return insert_->keepsTransactionWhenRefused(); }

private:
    bool load(const std::vector<const std::vector<BoundValue>*>& rows);

    SQLHDBC dbc_;
    std::shared_ptr<OdbcLink> link_;
    std::string table_;
    std::vector<ColumnInfo> columns_;
    std::unique_ptr<Statement> insert_;
};

}  // namespace dbaccess
