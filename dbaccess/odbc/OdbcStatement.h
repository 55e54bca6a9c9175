#pragma once
// The ODBC engine's prepared statement: run with one row of values, or with many rows as
// parameter arrays (SQL_ATTR_PARAMSET_SIZE, one round trip for all of them).

#include <string>
#include <vector>

#include "dbaccess/Session.h"
#include "dbaccess/odbc/OdbcCall.h"

namespace db {

class OdbcStatement : public Statement {
public:
    OdbcStatement(SQLHDBC dbc, std::string sql);

    std::int64_t run(const std::vector<BoundValue>& values) override;
    bool runMany(const std::vector<const std::vector<BoundValue>*>& rows) override;

private:
    std::string sql_;
    OdbcHandle stmt_;
    std::vector<SQLLEN> indicators_;
};

}  // namespace db
