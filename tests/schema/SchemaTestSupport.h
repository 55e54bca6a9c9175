#pragma once
// A fresh database on each back-end, a connection to it, the trace log opened in a temporary
// folder, and small readers for checking what the Norvak schema check left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "schema/CheckTables.h"
#include "tests/common/TestDatabase.h"
#include "tests/store/TraceCapture.h"

// The eighteen tables in the order the check creates them.
inline const std::vector<std::string> kNorvakTables = {
    "devices",     "bank_ids",     "used_cards",   "card_field_desc", "bill_counts",      "bill_hist",
    "denoms",      "dev_statuses", "transactions", "error_desc",      "tran_status_desc", "cards",
    "status_desc", "auth_params",  "user_roles",   "password_rules",  "change_log",       "tran_field_desc",
};

// A connection to one test database and readers for what is in it.
class NorvakDatabase {
public:
    explicit NorvakDatabase(const std::string& connectionString) {
        connection.setConnectionString(connectionString);
        connection.open();
    }

    void RunCheck() { schema::CheckNorvakSchema(connection); }

    void Exec(const std::string& sql) {
        dbaccess::Query query(&connection);
        query.setSql(sql);
        query.execSql();
    }

    // The table's column names, in table order.
    std::vector<std::string> Columns(const std::string& table) {
        dbaccess::Query query(&connection);
        query.setSql("select * from " + table + " where 0=1");
        query.open();
        std::vector<std::string> names;
        for (int i = 0; i < query.fieldCount(); ++i) names.push_back(query.field(i).name());
        return names;
    }

    // Every row of a statement, each as its field texts joined by "|" (null as "<null>").
    std::vector<std::string> Rows(const std::string& sql) {
        dbaccess::Query query(&connection);
        query.setSql(sql);
        query.open();
        std::vector<std::string> rows;
        for (; !query.eof(); query.next()) {
            std::string row;
            for (int i = 0; i < query.fieldCount(); ++i) {
                if (i > 0) row += "|";
                row += query.field(i).isNull() ? "<null>" : query.field(i).asString();
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::string Single(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
    }

    double SingleNumber(const std::string& sql) {
        dbaccess::Query query(&connection);
        query.setSql(sql);
        query.open();
        return query.eof() ? -1 : query.field(0).asFloat();
    }

    // Columns and rows of every Norvak table, rows sorted.
    std::map<std::string, std::vector<std::string>> Dump() {
        std::map<std::string, std::vector<std::string>> dump;
        for (const auto& table : kNorvakTables) {
            auto& lines = dump[table];
            for (const auto& column : Columns(table)) lines.push_back("column " + column);
            auto rows = Rows("select * from " + table);
            std::sort(rows.begin(), rows.end());
            lines.insert(lines.end(), rows.begin(), rows.end());
        }
        return dump;
    }

    dbaccess::Connection connection;
};

class SchemaTest : public tests::BackendTest {
protected:
    std::string notApplicable() const override { return tests::NorvakNotApplicable(backend()); }
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db_ = std::make_unique<NorvakDatabase>(database().connectionString());
    }
    void TearDown() override {
        db_.reset();
        BackendTest::TearDown();
    }
    NorvakDatabase& db() { return *db_; }

    std::unique_ptr<NorvakDatabase> db_;
    TraceCapture trace_;
};
