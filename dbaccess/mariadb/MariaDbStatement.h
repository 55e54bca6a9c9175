#pragma once
// The native MariaDB/MySQL engine's prepared statement. Many rows go in one round trip: as
// column arrays on MariaDB servers (bulk execution), as one multi-row INSERT on MySQL servers,
// which have no bulk execution.

#include <mysql.h>

#include <string>

#include "dbaccess/Session.h"
#include "dbaccess/mariadb/MariaDbCall.h"
#include "dbaccess/mariadb/MariaDbParams.h"

namespace dbaccess {

class MariaDbStatement : public Statement {
public:
    MariaDbStatement(MYSQL* mysql, std::string sql, bool bulk);

    std::int64_t run(const std::vector<BoundValue>& values) override;
    ManyRows manyRows() const override { return bulk_ ? ManyRows::Array : ManyRows::MultiRowInsert; }
    bool runMany(const ValueRows& rows) override;
    // A refused statement is rolled back alone, at statement level.
    bool keepsTransactionWhenRefused() const override { return true; }

private:
    bool runMultiRow(const ValueRows& rows);
    // False when the server refused the statement; an error that ends the batch raises.
    bool executeRefusable(MYSQL_STMT* stmt, const std::string& context);

    MYSQL* mysql_;
    std::string sql_;
    bool bulk_;
    StatementHandle stmt_;
    ParamBinding binding_;
    StatementHandle multiRow_;  // the multi-row form of the last row count used
    size_t multiRowCount_ = 0;
};

}  // namespace dbaccess
