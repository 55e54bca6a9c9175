/*
 * Gives the copy engine's tests a source and a destination database, fills and counts their
 * tables, and runs one TableCopyRun between two connections opened afresh for each run. SetUp
 * makes the destination after the base fixture has made the source. TearDown closes both
 * connections before the destination is dropped. The run's lines are collected by progress, and
 * tableLines and expectCancelledAsCounted read them back.
 */
#include "tests/app/EngineFixture.h"

#include "app/engine/TableLists.h"

void EngineTest::SetUp() {
    BackendTest::SetUp();
    // A destination is made only when the base fixture neither skipped nor failed.
    if (IsSkipped() || HasFailure()) return;
    try {
        destination_ = std::make_unique<tests::TestDatabase>(destinationBackend(), engine(), destinationServer());
    } catch (const std::runtime_error& e) {
        // A runtime_error while making the destination skips the test instead of failing it.
        GTEST_SKIP() << e.what();
    }
}

void EngineTest::TearDown() {
    sourceConnection_.close();
    destinationConnection_.close();
    destination_.reset();
    BackendTest::TearDown();
}

void EngineTest::createTables(int type) {
    for (std::string_view entry : app::TableListFor(type)) {
        const std::string table(entry);
        const std::string columns =
            app::IsBatchTable(table) ? "capture_seq_nbr INTEGER, name VARCHAR(40)" : "id INTEGER, name VARCHAR(40)";
        for (tests::TestDatabase* database : {&source(), &destination()})
            tests::Exec(*database, "CREATE TABLE " + table + " (" + columns + ")");
    }
}

void EngineTest::insertKeys(tests::TestDatabase& database, const std::string& table,
                            const std::vector<std::optional<long long>>& keys) {
    // At most 500 rows go into one INSERT: 1200 keys give statements of 500, 500 and 200 rows, and
    // an empty key list sends none. A null key is written as NULL, and each row's name holds its
    // index in keys.
    const std::size_t chunk = 500;
    for (std::size_t first = 0; first < keys.size(); first += chunk) {
        std::string sql = "INSERT INTO " + table + " VALUES ";
        for (std::size_t i = first; i < std::min(keys.size(), first + chunk); ++i) {
            const std::string key = keys[i] ? std::to_string(*keys[i]) : "NULL";
            sql += (i == first ? "(" : ",(") + key + ",'row " + std::to_string(i) + "')";
        }
        tests::Exec(database, sql);
    }
}

std::vector<std::optional<long long>> EngineTest::KeyRange(long long first, long long last) {
    std::vector<std::optional<long long>> keys;
    for (long long key = first; key <= last; ++key) keys.emplace_back(key);
    return keys;
}

long long EngineTest::countRows(tests::TestDatabase& database, const std::string& table, const std::string& where) {
    dbaccess::Connection connection;
    tests::Connect(connection, database);
    dbaccess::Query query(&connection);
    query.setSql("SELECT COUNT(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
    query.open();
    return query.field(0).asInt64();
}

app::RunResult EngineTest::run(int type, app::SchemaCheck checkNorvakSchema, const app::RunOptions& options) {
    const std::string destinationText = destinationString.value_or(destination().connectionString());
    for (auto [connection, text] : {std::pair{&sourceConnection_, &source().connectionString()},
                                    std::pair{&destinationConnection_, &destinationText}}) {
        // Closing first lets a test call run more than once; each run reconnects with the current
        // timeouts and connection strings.
        connection->close();
        connection->setConnectionString(*text);
        connection->setTimeouts(timeouts);
        connection->open();
    }
    if (afterOpen) afterOpen(sourceConnection_, destinationConnection_);
    app::TableCopyRun copyRun(sourceConnection_, destinationConnection_, progress, cancelled,
                              std::move(checkNorvakSchema));
    return copyRun.run(type, options);
}

std::vector<std::string> EngineTest::tableLines(const std::string& table) const {
    const std::string head = "Current table: " + table + " ";
    std::vector<std::string> result;
    bool inside = false;
    for (const std::string& line : progress.lines) {
        // Every table start and the closing Exiting loop line reset inside; head ends with a
        // space, so for table cameras a line for cameras2 does not match.
        if (line.rfind("Current table: ", 0) == 0 || line.rfind("Exiting loop", 0) == 0)
            inside = line.rfind(head, 0) == 0;
        if (inside) result.push_back(line);
    }
    return result;
}

void EngineTest::expectCancelledAsCounted(const app::RunResult& result, std::size_t place, const std::string& table) {
    const app::TableSummary& summary = result.tables.at(place);
    EXPECT_EQ(summary.outcome, app::TableOutcome::Cancelled);
    EXPECT_EQ(tableLines(table).back(), "CANCELLED. " + std::to_string(summary.attempted) + " rows attempted, " +
                                            std::to_string(summary.posted) + " posted.");
    EXPECT_EQ(countRows(destination(), table), summary.posted);
}

std::string EngineTest::verifiedLine(long long rows) const {
    const bool sqliteByOdbc = engine() == tests::Engine::Odbc && destinationBackend() == tests::Backend::SQLite;
    return "Verified: " + std::to_string(rows) +
           (sqliteByOdbc ? " rows, the other columns' checksums match" : " rows, checksum equal");
}

void EngineTest::createTablesWithCameras(int type, std::string (*createCameras)(tests::Backend)) {
    createTables(type);
    for (tests::TestDatabase* database : {&source(), &destination()}) {
        // The plain cameras table made by createTables is dropped and replaced by the statement
        // for each side's own back-end.
        tests::Exec(*database, "DROP TABLE cameras");
        tests::Exec(*database, createCameras(database->backend()));
    }
}
