// Throughput of the data-access layer: posting rows through append/post into an empty table,
// and reading them back, with the peak memory of the process. Run by bench/dbaccess-bench.sh.
//
//   dbaccess-bench post CONNECTION_STRING ROWS [BATCH]   (BATCH rows per parameter array; 1 = row by row)
//   dbaccess-bench read CONNECTION_STRING [SQL]   (default: select * from bench_rows)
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
void Post(db::Connection& connection, long rows, std::size_t batch) {
    db::Query ddl(&connection);
    ddl.setSql("drop table if exists bench_rows");
    ddl.execSql();
    ddl.setSql("create table bench_rows (id int primary key, camera int, taken datetime, amount decimal(12,2),"
               " ratio double precision, code varchar(16), label varchar(64), note varchar(200), flags int,"
               " batch bigint)");
    ddl.execSql();
    db::Query dest(&connection);
    dest.setSql("select * from bench_rows where 1=0");
    dest.open();
    dest.setPostBatch(batch);
    const auto start = std::chrono::steady_clock::now();
    const db::TDateTime base = db::EncodeDateTime({2024, 1, 1, 0, 0, 0, 0});
    connection.beginTransaction();
    for (long n = 0; n < rows; ++n) {
        dest.append();
        dest.field(0).setInteger(n);
        dest.field(1).setInteger(n % 97);
        dest.field(2).setDateTime(base + n / 86400.0);
        dest.field(3).setCurrency(db::Currency::fromUnits(n * 125));
        dest.field(4).setFloat(n / 7.0);
        // Appending to a named string: GCC 12 warns falsely about "literal" + std::string.
        std::string code = "C", label = "label of row ";
        dest.field(5).setString(code.append(std::to_string(n % 1000)));
        dest.field(6).setString(label.append(std::to_string(n)));
        dest.field(7).setString(std::string(60 + n % 100, 'n'));
        dest.field(8).setInteger(n & 0xff);
        dest.field(9).setInteger(n * 1000003LL);
        dest.post();
        if ((n + 1) % kCommitEvery == 0) {
            connection.commit();
            connection.beginTransaction();
        }
    }
    connection.commit();
    if (!dest.takeRefusedRows().empty()) std::printf("unexpected refused rows\n");
    const std::string mode = batch > 1 ? "post, arrays of " + std::to_string(batch) : std::string("post, row by row");
    Report(mode.c_str(), rows, start);
}

void Read(db::Connection& connection, const std::string& sql) {
    db::Query source(&connection);
    source.setSql(sql);
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    std::size_t checksum = 0;
    for (source.open(); !source.eof(); source.next(), ++rows) checksum += source.field(7).asString().size();
    if (checksum == 0 && rows > 0) std::printf("unexpected empty notes\n");
    Report(("read: " + sql).c_str(), rows, start);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s post CONNECTION_STRING ROWS [BATCH] | read CONNECTION_STRING [SQL]\n", argv[0]);
        return 2;
    }
    try {
        db::Connection connection;
        connection.setConnectionString(argv[2]);
        connection.open();
        const std::string mode = argv[1];
        if (mode == "post" && argc > 3)
            Post(connection, std::atol(argv[3]), argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 1);
        else if (mode == "read")
            Read(connection, argc > 3 ? argv[3] : "select * from bench_rows");
        else
            return 2;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
