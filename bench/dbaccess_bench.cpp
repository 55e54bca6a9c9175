// Throughput of the data-access layer: writing rows into an empty table, through a query's
// append/post or through the bulk-copy TableWriter, and reading them back through a query or
// the TableReader, with the peak memory of the process. Run by bench/dbaccess-bench.sh.
//
//   dbaccess-bench post|write CONNECTION_STRING ROWS
//   dbaccess-bench query CONNECTION_STRING [SQL]   (default: select * from bench_rows)
//   dbaccess-bench read CONNECTION_STRING          (the whole of bench_rows)
//
// Each run prints one line: "<mode>: N rows in S s = R rows/s, peak memory M MB".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dbaccess/Connection.h"
#include "dbaccess/Error.h"
#include "dbaccess/Query.h"
#include "dbaccess/TableReader.h"
#include "dbaccess/TableWriter.h"

namespace {

constexpr int kCommitEvery = 10000;

double PeakMemoryMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

void Report(const char* mode, long rows, std::chrono::steady_clock::time_point start) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %ld rows in %.2f s = %.0f rows/s, peak memory %.1f MB\n", mode, rows, seconds, rows / seconds,
                PeakMemoryMb());
}

// About ten columns of mixed kinds, as a typical capture table has.
void CreateTable(dbaccess::Connection& connection) {
    dbaccess::Query ddl(&connection);
    ddl.setSql("drop table if exists bench_rows");
    ddl.execSql();
    ddl.setSql(
        "create table bench_rows (id int primary key, camera int, taken datetime, amount decimal(12,2),"
        " ratio double precision, code varchar(16), label varchar(64), note varchar(200), flags int,"
        " batch bigint)");
    ddl.execSql();
}

// Row n's values into fields of the table's columns.
void FillRow(std::vector<dbaccess::Field>& row, long n) {
    static const support::TDateTime base = support::EncodeDateTime({2024, 1, 1, 0, 0, 0, 0});
    row[0].setInteger(n);
    row[1].setInteger(n % 97);
    row[2].setDateTime(base + n / 86400.0);
    row[3].setCurrency(support::Currency::fromUnits(n * 125));
    row[4].setFloat(n / 7.0);
    // Appending to a named string: GCC 12 warns falsely about "literal" + std::string.
    std::string code = "C", label = "label of row ";
    row[5].setString(code.append(std::to_string(n % 1000)));
    row[6].setString(label.append(std::to_string(n)));
    row[7].setString(std::string(60 + n % 100, 'n'));
    row[8].setInteger(n & 0xff);
    row[9].setInteger(n * 1000003LL);
}

// Row by row through a query's append/post, committed every kCommitEvery rows.
void Post(dbaccess::Connection& connection, long rows) {
    CreateTable(connection);
    dbaccess::Query dest(&connection);
    dest.setSql("select * from bench_rows where 1=0");
    dest.open();
    std::vector<dbaccess::Field> row;
    for (int i = 0; i < dest.fieldCount(); ++i) row.emplace_back(nullptr, dest.field(i).info());
    const auto start = std::chrono::steady_clock::now();
    connection.beginTransaction();
    for (long n = 0; n < rows; ++n) {
        FillRow(row, n);
        dest.append();
        for (int i = 0; i < dest.fieldCount(); ++i) dest.field(i).assign(row[static_cast<std::size_t>(i)]);
        dest.post();
        if ((n + 1) % kCommitEvery == 0) {
            connection.commit();
            connection.beginTransaction();
        }
    }
    connection.commit();
    Report("post, row by row", rows, start);
}

// Through the bulk-copy writer, which chooses parameter arrays and the commit cadence.
void Write(dbaccess::Connection& connection, long rows) {
    CreateTable(connection);
    dbaccess::TableWriter writer(connection, "bench_rows");
    std::vector<dbaccess::ColumnInfo> columns;
    {
        dbaccess::Query probe(&connection);
        probe.setSql("select * from bench_rows where 1=0");
        probe.open();
        for (int i = 0; i < probe.fieldCount(); ++i) columns.push_back(probe.field(i).info());
    }
    std::vector<dbaccess::Field> row;
    for (const dbaccess::ColumnInfo& info : columns) row.emplace_back(nullptr, info);
    writer.matchColumns(columns, {});
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0; n < rows; ++n) {
        FillRow(row, n);
        writer.write(row);
    }
    writer.finish();
    if (!writer.takeRefusedRows().empty()) std::printf("unexpected refused rows\n");
    Report("write, table writer", rows, start);
}

void ReadTable(dbaccess::Connection& connection) {
    dbaccess::TableReader source(connection, "bench_rows");
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    std::size_t checksum = 0;
    for (source.openAll(); source.next(); ++rows) checksum += source.row()[7].asString().size();
    if (checksum == 0 && rows > 0) std::printf("unexpected empty notes\n");
    Report("read, table reader", rows, start);
}

void Query(dbaccess::Connection& connection, const std::string& sql) {
    dbaccess::Query source(&connection);
    source.setSql(sql);
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    std::size_t checksum = 0;
    for (source.open(); !source.eof(); source.next(), ++rows) checksum += source.field(7).asString().size();
    if (checksum == 0 && rows > 0) std::printf("unexpected empty notes\n");
    Report(("query: " + sql).c_str(), rows, start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: %s post|write CONNECTION_STRING ROWS | query CONNECTION_STRING [SQL] | read CONNECTION_STRING\n",
            argv[0]);
        return 2;
    }
    try {
        dbaccess::Connection connection;
        connection.setConnectionString(argv[2]);
        connection.open();
        const std::string mode = argv[1];
        if (mode == "post" && argc > 3)
            Post(connection, std::atol(argv[3]));
        else if (mode == "write" && argc > 3)
            Write(connection, std::atol(argv[3]));
        else if (mode == "query")
            Query(connection, argc > 3 ? argv[3] : "select * from bench_rows");
        else if (mode == "read")
            ReadTable(connection);
        else
            return 2;
    } catch (const dbaccess::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
