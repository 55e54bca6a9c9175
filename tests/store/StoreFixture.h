#pragma once
// A TNorvakDB on a fresh database of each back-end, with the Norvak tables of CheckTables, the
// trace log opened and short pauses between retry attempts.

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "store/NorvakDB.h"
#include "store/Retry.h"
#include "tests/common/TestDatabase.h"
#include "tests/store/TraceCapture.h"

using Lines = std::vector<std::string>;

class StoreTest : public tests::BackendTest {
protected:
    std::string notApplicable() const override { return tests::NorvakNotApplicable(backend()); }
    void SetUp() override {
        tests::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store::SetStandardRetryPause(std::chrono::milliseconds(5));
        trace_ = std::make_unique<TraceCapture>();
        store_ = std::make_unique<TNorvakDB>();
        tests::Connect(*store_->Connection, database());
        store_->CheckTables();
        trace_->clear();
    }
    void TearDown() override {
        if (HasFailure() && trace_)
            for (const auto& line : trace_->lines()) std::cerr << "  trace: " << line << '\n';
        store_.reset();
        trace_.reset();
        tests::BackendTest::TearDown();
    }

    TNorvakDB& store() { return *store_; }
    TraceCapture& trace() { return *trace_; }
    Lines lines() const { return trace_->lines(); }

    // Runs a statement through a connection of its own.
    void exec(const std::string& sql) { tests::Exec(database(), sql); }

    // The rows of a query, each as its fields' texts in column order.
    std::vector<Lines> rows(const std::string& sql) {
        dbaccess::Connection connection;
        tests::Connect(connection, database());
        dbaccess::Query query(&connection);
        query.setSql(sql);
        query.open();
        std::vector<Lines> result;
        for (; !query.eof(); query.next()) {
            Lines row;
            for (int i = 0; i < query.fieldCount(); ++i) row.push_back(query.field(i).asString());
            result.push_back(row);
        }
        return result;
    }
    // The first column of the first row, as text; empty when there is no row.
    std::string scalar(const std::string& sql) {
        const auto all = rows(sql);
        return all.empty() ? std::string() : all.front().front();
    }
    double number(const std::string& sql) {
        const std::string text = scalar(sql);
        return text.empty() ? 0.0 : std::stod(text);
    }

    // How many trace lines begin with prefix.
    int countLinesStartingWith(const std::string& prefix) const {
        int count = 0;
        for (const auto& line : lines()) count += line.rfind(prefix, 0) == 0;
        return count;
    }

private:
    std::unique_ptr<TraceCapture> trace_;
    std::unique_ptr<TNorvakDB> store_;
};
