#pragma once
// Two fresh databases of one back-end, a source and a destination, connected the way the
// converter connects them, and helpers to fill and count their tables.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/TableCopyRun.h"
#include "dbaccess/Connection.h"
#include "dbaccess/Query.h"
#include "tests/app/RecordingProgress.h"
#include "tests/common/TestDatabase.h"

class EngineTest : public tests::BackendTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The destination's back-end; the source's is the test parameter.
    virtual tests::Backend destinationBackend() const { return backend(); }
    // The data source of the server a MariaDB destination is made on.
    virtual std::string destinationServer() const { return tests::kMariaDbDataSource; }

    // Creates every table of a type's list on both sides: batch tables with a nullable key.
    void createTables(int type);
    // The type's tables on both sides, `cameras` made on each by the statement its back-end gets.
    void createTablesWithCameras(int type, std::string (*createCameras)(tests::Backend));
    void insertKeys(tests::TestDatabase& database, const std::string& table,
                    const std::vector<std::optional<long long>>& keys);
    static std::vector<std::optional<long long>> KeyRange(long long first, long long last);
    long long countRows(tests::TestDatabase& database, const std::string& table, const std::string& where = "");

    app::RunResult run(int type = 0, app::SchemaCheck checkNorvakSchema = nullptr, const app::RunOptions& options = {});
    app::RunResult run(const app::RunOptions& options) { return run(0, nullptr, options); }
    // Options for a test that watches the row path row by row: no copy inside the server.
    static app::RunOptions RowByRow(app::RunOptions options = {}) {
        options.inEngineCopy = false;
        return options;
    }
    // The lines of one table, from its "Current table:" line up to the next table's.
    std::vector<std::string> tableLines(const std::string& table) const;
    // The line a table verified whole ends with. The SQLite ODBC driver reads doubles as 15-digit
    // text: a SQLite destination read through it names those columns instead of calling them equal.
    std::string verifiedLine(long long rows) const;
    // That a run's table (its place in the list) ended cancelled, its last line giving the counts
    // its summary gives, and the destination holding the rows counted as posted.
    void expectCancelledAsCounted(const app::RunResult& result, std::size_t place, const std::string& table);

    tests::TestDatabase& source() { return database(); }
    tests::TestDatabase& destination() { return *destination_; }

    RecordingProgress progress;
    std::atomic<bool> cancelled{false};
    // How the run's connections are opened: their timeouts, the destination's connection
    // string when not the destination database's own, and what is done on them once open.
    dbaccess::Timeouts timeouts;
    std::optional<std::string> destinationString;
    std::function<void(dbaccess::Connection& source, dbaccess::Connection& destination)> afterOpen;

private:
    std::unique_ptr<tests::TestDatabase> destination_;
    dbaccess::Connection sourceConnection_;
    dbaccess::Connection destinationConnection_;
};

// A suite `Base` whose destination is on `Destination`, whatever the source's back-end.
template <tests::Backend Destination, class Base>
class DestinationOn : public Base {
protected:
    tests::Backend destinationBackend() const override { return Destination; }
};
