#pragma once
// Two fresh databases of one back-end, a source and a destination, connected the way the
// converter connects them, and helpers to fill and count their tables.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingProgress.h"
#include "TestDatabase.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "engine/TableCopyRun.h"

class EngineTest : public testdb::BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The destination's back-end; the source's is the test parameter.
    virtual testdb::Backend destinationBackend() const { return backend(); }
    // The data source of the server a MariaDB destination is made on.
    virtual std::string destinationServer() const { return testdb::kMariaDbDataSource; }

    // Creates every table of a type's list on both sides: batch tables with a nullable key.
    void createTables(int type);
    void insertKeys(testdb::TestDatabase& database, const std::string& table, const std::vector<std::optional<long long>>& keys);
    static std::vector<std::optional<long long>> KeyRange(long long first, long long last);
    long long countRows(testdb::TestDatabase& database, const std::string& table, const std::string& where = "");

    converter::RunResult run(int type = 0, converter::SchemaCheck checkNorvakSchema = nullptr,
                             const converter::RunOptions& options = {});
    converter::RunResult run(const converter::RunOptions& options) { return run(0, nullptr, options); }
    // The lines of one table, from its "Current table:" line up to the next table's.
    std::vector<std::string> tableLines(const std::string& table) const;

    testdb::TestDatabase& source() { return database(); }
    testdb::TestDatabase& destination() { return *destination_; }

    RecordingProgress progress;
    std::atomic<bool> cancelled{false};
    // How the run's connections are opened: their timeouts, the destination's connection
    // string when not the destination database's own, and what is done on them once open.
    db::Timeouts timeouts;
    std::optional<std::string> destinationString;
    std::function<void(db::Connection& source, db::Connection& destination)> afterOpen;

private:
    std::unique_ptr<testdb::TestDatabase> destination_;
    db::Connection sourceConnection_;
    db::Connection destinationConnection_;
};
