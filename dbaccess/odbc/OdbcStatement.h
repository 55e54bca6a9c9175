#pragma once
// The ODBC engine's prepared statement: run with one row of values, or with many rows in one
// round trip, as parameter arrays (SQL_ATTR_PARAMSET_SIZE) or, where the server runs that
// faster, as one INSERT listing every row. A row written with a value cut to fit (a truncation
// warning) raises, as an error of kind ValueCut.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/odbc/OdbcCall.h"
#include "dbaccess/odbc/OdbcLink.h"

namespace dbaccess {

class OdbcStatement : public Statement {
public:
    // `manyRows`: how runMany sends rows, as the driver does it best; `keepsTransaction`: a
    // refused run undoes only itself.
    OdbcStatement(SQLHDBC dbc, std::string sql, std::shared_ptr<OdbcLink> link, ManyRows manyRows,
                  bool keepsTransaction);

    std::int64_t run(const std::vector<BoundValue>& values) override;
    ManyRows manyRows() const override { return manyRows_; }
    bool runMany(const std::vector<const std::vector<BoundValue>*>& rows) override;
    bool keepsTransactionWhenRefused() const override { return keepsTransaction_; }

private:
    OdbcHandle prepare(const std::string& sql) const;
    bool executeBound(SQLHSTMT stmt, const std::string& context);
    bool runArrays(const std::vector<const std::vector<BoundValue>*>& rows);
    bool runMultiRow(const std::vector<const std::vector<BoundValue>*>& rows);

    std::shared_ptr<OdbcLink> link_;
    SQLHDBC dbc_;
    std::string sql_;
    ManyRows manyRows_;
    bool keepsTransaction_;
    OdbcHandle stmt_;
    OdbcHandle multiRowStmt_;  // the multi-row form of the last row count used
    size_t multiRowCount_ = 0;
    ParamBuffers buffers_;
};

}  // namespace dbaccess
