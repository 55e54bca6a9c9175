#pragma once
// The ODBC engine's prepared statement: run with one row of values, or with many rows as
// parameter arrays (SQL_ATTR_PARAMSET_SIZE, one round trip for all of them). A row written with
// a value cut to fit (a truncation warning) raises, as an error of kind ValueCut.

#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/odbc/OdbcCall.h"
#include "dbaccess/odbc/OdbcLink.h"

namespace db {

class OdbcStatement : public Statement {
public:
    OdbcStatement(SQLHDBC dbc, std::string sql, std::shared_ptr<OdbcLink> link);

    std::int64_t run(const std::vector<BoundValue>& values) override;
    bool runMany(const std::vector<const std::vector<BoundValue>*>& rows) override;

private:
    std::shared_ptr<OdbcLink> link_;
    std::string sql_;
    OdbcHandle stmt_;
    std::vector<SQLLEN> indicators_;
};

}  // namespace db
