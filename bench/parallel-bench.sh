#!/usr/bin/env bash
# Copies with several connections, against one, and against the parallel tools a user has, timed
# in the same run on the same data: the images table of copy-bench.sh with ROWS rows (ten
# columns, an incompressible 1 KB blob). Prints seconds, rows per second, peak memory and the
# ratios of speeds, then the targets each ratio is held to.
#   - SQLite -> SQLite with converter-cli --jobs 1 and --jobs 4 beside sqlite3's own ATTACH +
#     INSERT ... SELECT;
#   - MariaDB -> MariaDB between two databases of one server (which converter-cli copies inside
#     the server), --jobs 1 and 4, beside mariadb-dump | mariadb and mydumper/myloader with 4
#     threads;
#   - MariaDB -> MariaDB between two servers (row by row through the client), --jobs 1 and 4,
#     beside mydumper/myloader; then the same with each server behind a TCP relay that delays
#     what passes it by 1 ms each way (bench/delay_relay.cpp), as a network would;
#   - MariaDB -> PostgreSQL, --jobs 1 and 4, beside pgloader.
#   parallel-bench.sh [ROWS]          (default 1000000)
# Builds a Release converter-cli and the relay in build/bench; starts two MariaDB servers of its
# own (socket and 127.0.0.1; ports from MARIADB_PORT_A/B, relays on RELAY_PORT_A/B) and the
# private PostgreSQL server when none runs, and stops them at its end.
set -euo pipefail
rows=${1:-1000000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build/bench}
data=$build/parallel
cli=$build/app/converter-cli
relay=$build/bench/delay-relay
port_a=${MARIADB_PORT_A:-43361} port_b=${MARIADB_PORT_B:-43362}
relay_a=${RELAY_PORT_A:-43371} relay_b=${RELAY_PORT_B:-43372}
source "$root/bench/private-server.sh"
source "$root/bench/copy-common.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target converter-cli delay-relay >/dev/null
rm -rf "$data" && mkdir -p "$data"

# Two servers of the benchmark's own, stopped at its end with the relays.
server() { CONVERTER_MARIADB_DIR=$data/mariadb-$1 CONVERTER_MARIADB_PORT=$2 "$root/scripts/mariadb-server.sh" "$3"; }
relay_pids=()
finish() {
  for pid in "${relay_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  server a "$port_a" stop >/dev/null || true
  server b "$port_b" stop >/dev/null || true
  stop_private_server
}
trap finish EXIT
server a "$port_a" start >/dev/null
server b "$port_b" start >/dev/null
socket_a=$(server a "$port_a" socket) socket_b=$(server b "$port_b" socket)
server_pids=("$(cat "$data/mariadb-a/mysqld.pid")" "$(cat "$data/mariadb-b/mysqld.pid")")
maria_a() { mariadb --socket="$socket_a" -uconvtest -pconvtest "$@"; }
maria_b() { mariadb --socket="$socket_b" -uconvtest -pconvtest "$@"; }
for side in a:"$relay_a":"$port_a" b:"$relay_b":"$port_b"; do
  IFS=: read -r _ listen target <<<"$side"
  "$relay" "$listen" "$target" 1 >"$data/relay-$listen.log" 2>&1 &
  relay_pids+=($!)
done
servers=("${server_pids[@]}" "${relay_pids[@]}")
use_private_server postgresql
pg_socket=$("$root/scripts/postgresql-server.sh" socket)
pg() { PGOPTIONS=--client-min-messages=warning psql -h "$pg_socket" -U convtest -v ON_ERROR_STOP=1 -qAt "$@"; }
pg_pid=$(head -1 "$pg_socket/data/postmaster.pid")

# The data sources: the build's ODBC configuration plus one per database; `far` ones reach their
# server through its relay.
cp "$build/odbc/odbc.ini" "$data/odbc.ini"
near() { printf '\n[%s]\nDriver=MariaDB\nSOCKET=%s\nDATABASE=%s\nUSER=convtest\nPASSWORD=convtest\n' "$1" "$2" "$3"; }
far() { printf '\n[%s]\nDriver=MariaDB\nSERVER=127.0.0.1\nPORT=%s\nDATABASE=%s\nUSER=convtest\nPASSWORD=convtest\n' "$1" "$2" "$3"; }
{
  near src "$socket_a" bench_src
  near same_j1 "$socket_a" bench_same_j1
  near same_j4 "$socket_a" bench_same_j4
  near two_j1 "$socket_b" bench_two_j1
  near two_j4 "$socket_b" bench_two_j4
  far far_src "$relay_a" bench_src
  far far_j1 "$relay_b" bench_far_j1
  far far_j4 "$relay_b" bench_far_j4
  for db in pg_j1 pg_j4; do
    printf '\n[%s]\nDriver=PostgreSQL\nServername=%s\nDatabase=%s\nUsername=convtest\nPassword=convtest\n' "$db" "$pg_socket" "$db"
  done
} >>"$data/odbc.ini"
export ODBCSYSINI=$build/odbc ODBCINI=$data/odbc.ini

echo "Building the sources: $rows rows in images..."
sqlite_source "$data/src.db"
maria_a -e "CREATE DATABASE bench_src"
tables LONGBLOB | maria_a bench_src
maria_images maria_a bench_src

# Empty destinations made before each copy and dropped after its count is checked, so that the
# disk holds one copy at a time. fresh_maria CLIENT DATABASE [CREATE_TABLES]
fresh_maria() {
  "$1" -e "DROP DATABASE IF EXISTS $2; CREATE DATABASE $2"
  [ "${3:-yes}" = yes ] && tables LONGBLOB | "$1" "$2"
  return 0
}
check_maria() {
  echo "    $2: $("$1" -N "$2" -e 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images' | tr '\t' ' ') (rows, blob bytes)"
  "$1" -e "DROP DATABASE $2"
}
fresh_sqlite() { rm -f "$data/$1.db"; tables BLOB | sqlite3 "$data/$1.db"; }
check_sqlite() {
  echo "    $1: $(sqlite3 "$data/$1.db" 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images' | tr '|' ' ') (rows, blob bytes)"
  rm -f "$data/$1.db"
}
copy=("$cli" --type pictera --state "$data/run.state" --source)
# The processor time of each copy, to tell a copy bound by the link from one bound by this
# machine's cores: the copying program's (from measure's time.txt), and what the servers (and
# relays) in $servers (set for each part below) used meanwhile, PostgreSQL's ended backends included.
server_seconds() {
  local pid
  for pid in "${servers[@]}"; do awk '{print $14 + $15 + $16 + $17}' "/proc/$pid/stat"; done |
    awk -v hz="$(getconf CLK_TCK)" '{s += $1} END {printf "%.2f", s / hz}'
}
measure_cpu() {
  local before
  before=$(server_seconds)
  measure "$@"
  local program
  program=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.2f", s}' "$data/time.txt")
  awk -v p="$program" -v b="$before" -v a="$(server_seconds)" -v n="$(nproc)" \
    'BEGIN {printf "    processor seconds: %.2f copying program, %.2f servers; at least %.2f s on %d cores\n", p, a - b, (p + a - b) / n, n}'
}
# The command of a dump with mydumper and a load with myloader, 4 threads each, the table cut
# into chunks of 50,000 rows: SOURCE_CONNECTION TARGET_CONNECTION TARGET_DATABASE.
dump_and_load() {
  echo "rm -rf '$data/dump' && mydumper $1 -u convtest -p convtest -B bench_src -T images -t 4 -r 50000 -o '$data/dump' \
    && myloader $2 -u convtest -p convtest -B $3 -d '$data/dump' -t 4 -o"
}

# One MariaDB -> MariaDB part: mydumper and myloader, then converter-cli --jobs 1 and 4, each into
# a fresh database. ANCHOR NAME CLIENT DUMP_FROM LOAD_INTO SOURCE_DSN DESTINATION_DSN_PREFIX: the
# seconds go to $ANCHOR, ${NAME}_j1 and ${NAME}_j4.
maria_part() {
  fresh_maria "$3" bench_mydumper no
  measure_cpu "mydumper, myloader, 4 threads" bash -c "$(dump_and_load "$4" "$5" bench_mydumper)"
  declare -g "$1=$seconds"
  check_maria "$3" bench_mydumper
  local jobs
  for jobs in 1 4; do
    fresh_maria "$3" "bench_$2_j$jobs"
    measure_cpu "converter-cli --jobs $jobs" "${copy[@]}" "$6" --dest "$7j$jobs" --jobs "$jobs"
    declare -g "$2_j$jobs=$seconds"
    check_maria "$3" "bench_$2_j$jobs"
  done
}

printf '\n%-48s %10s %12s %12s\n' "copy of $rows rows" "seconds" "rows/s" "peak MB"
echo "SQLite -> SQLite"
fresh_sqlite dst-engine
measure "sqlite3 ATTACH + INSERT ... SELECT" sqlite3 "$data/dst-engine.db" \
  "ATTACH '$data/src.db' AS s; INSERT INTO images SELECT * FROM s.images;"
sqlite_anchor=$seconds
check_sqlite dst-engine
for jobs in 1 4; do
  fresh_sqlite "dst-j$jobs"
  measure "converter-cli --jobs $jobs" "${copy[@]}" "$data/src.db" --dest "$data/dst-j$jobs.db" --jobs "$jobs"
  declare "sqlite_j$jobs=$seconds"
  check_sqlite "dst-j$jobs"
done

echo "MariaDB -> MariaDB, two databases of one server"
fresh_maria maria_a bench_dump
measure_cpu "mariadb-dump | mariadb" bash -c "mariadb-dump --socket='$socket_a' -uconvtest -pconvtest bench_src images \
  | mariadb --socket='$socket_a' -uconvtest -pconvtest bench_dump"
dump_anchor=$seconds
check_maria maria_a bench_dump
maria_part mydumper_same same maria_a "-S '$socket_a'" "-S '$socket_a'" src same_

echo "MariaDB -> MariaDB, two servers"
maria_part mydumper_two two maria_b "-S '$socket_a'" "-S '$socket_b'" src two_

echo "MariaDB -> MariaDB, two servers, 1 ms each way (TCP relays)"
maria_part mydumper_far far maria_b "-h 127.0.0.1 -P $relay_a" "-h 127.0.0.1 -P $relay_b" far_src far_

echo "MariaDB -> PostgreSQL"
servers=("${server_pids[@]}" "$pg_pid")
pg_tables() { tables BYTEA | sed 's/ DATETIME,/ TIMESTAMP,/; s/ DOUBLE,/ DOUBLE PRECISION,/'; }
for db in pg_j1 pg_j4 bench_pgloader; do pg -d convtest -c "DROP DATABASE IF EXISTS $db WITH (FORCE)"; done
pg -d convtest -c "CREATE DATABASE bench_pgloader"
measure_cpu "pgloader" pgloader --dynamic-space-size 4096 --root-dir "$data/pgloader" \
  "mysql://convtest:convtest@unix:$socket_a:3306/bench_src" "postgresql://convtest@unix:$pg_socket:5432/bench_pgloader"
pg_anchor=$seconds
echo "    bench_pgloader: $(pg -d bench_pgloader -c 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM bench_src.images' | tr '|' ' ') (rows, blob bytes)"
# The tables go, not the databases: an autovacuum worker of the server's own may be in them.
pg -d bench_pgloader -c "DROP SCHEMA bench_src CASCADE"
for jobs in 1 4; do
  pg -d convtest -c "CREATE DATABASE pg_j$jobs"
  pg_tables | pg -d "pg_j$jobs"
  measure_cpu "converter-cli --jobs $jobs" "${copy[@]}" src --dest "pg_j$jobs" --jobs "$jobs"
  declare "pg_j$jobs=$seconds"
  echo "    pg_j$jobs: $(pg -d "pg_j$jobs" -c 'SELECT COUNT(*), SUM(LENGTH(image_data)) FROM images' | tr '|' ' ') (rows, blob bytes)"
  pg -d "pg_j$jobs" -c "DROP TABLE images"
done

echo
echo "speed against each other (same run; above 1: the first is faster), and the targets:"
ratio "SQLite --jobs 1 / sqlite3 (at least 0.9)" "$sqlite_j1" "$sqlite_anchor"
ratio "SQLite --jobs 4 / sqlite3 (at least 0.9)" "$sqlite_j4" "$sqlite_anchor"
ratio "one server --jobs 4 / --jobs 1 (at least 1)" "$same_j4" "$same_j1"
ratio "one server --jobs 4 / mydumper (at least 3)" "$same_j4" "$mydumper_same"
ratio "one server --jobs 1 / mariadb-dump" "$same_j1" "$dump_anchor"
ratio "two servers --jobs 4 / --jobs 1 (at least 1)" "$two_j4" "$two_j1"
ratio "two servers --jobs 4 / mydumper (at least 3)" "$two_j4" "$mydumper_two"
ratio "1 ms link --jobs 4 / --jobs 1 (at least 3)" "$far_j4" "$far_j1"
ratio "1 ms link --jobs 4 / mydumper (above 1)" "$far_j4" "$mydumper_far"
ratio "PostgreSQL --jobs 4 / --jobs 1" "$pg_j4" "$pg_j1"
ratio "PostgreSQL --jobs 4 / pgloader (at least 3)" "$pg_j4" "$pg_anchor"
echo "peak memory of --jobs 4 is held to 4 x 64 MB = 256 MB (the column peak MB above)"
echo "a copy cannot end sooner than its processor seconds over the cores: where that bound is near its"
echo "time, more connections cannot make it faster on this machine, whatever a network would allow"
