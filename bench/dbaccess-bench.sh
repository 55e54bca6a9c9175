#!/usr/bin/env bash
# Posting and reading ROWS rows (default 1,000,000) of about ten mixed columns through the
# data-access layer, on SQLite (native and through ODBC) and on the private MariaDB server:
# posting row by row through a query and writing through the bulk-copy table writer, then
# reading. Prints rows per second and the peak memory of each run. Needs a release build:
# cmake --preset release && cmake --build --preset release
# Uses the private MariaDB server, started when none runs and then stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-1000000}
build=${BUILD_DIR:-$root/build/release}
bin=$build/bench/dbaccess-bench
export ODBCSYSINI=$build/odbc ODBCINI=$build/odbc/odbc.ini
prefix="Provider=MSDASQL.1;Persist Security Info=True;Option=149505;Data Source="

source "$root/bench/private-server.sh"
use_private_server
"$root/scripts/odbc-config.sh" "$build/odbc"
work=$(mktemp -d)
trap 'rm -rf "$work"; stop_private_server' EXIT
: > "$work/bench.db"

# SQLite through its own library (the native engine), and through the ODBC driver beside it.
echo "== SQLite ($rows rows)"
"$bin" post "$prefix$work/bench.db" "$rows"
"$bin" write "$prefix$work/bench.db" "$rows"
"$bin" read "$prefix$work/bench.db"
echo "== SQLite through the ODBC driver ($rows rows)"
"$bin" post "$prefix$work/bench.db;Engine=ODBC" "$rows"
"$bin" write "$prefix$work/bench.db;Engine=ODBC" "$rows"
"$bin" read "$prefix$work/bench.db;Engine=ODBC"
# MariaDB: row by row against the table writer's parameter arrays; the table reader goes page
# by page, while the plain query shows what the driver (Connector/ODBC before 3.1.17) holds
# when it cannot stream.
echo "== MariaDB ($rows rows)"
"$bin" post "${prefix}mariadb_test" "$rows"
"$bin" write "${prefix}mariadb_test" "$rows"
"$bin" read "${prefix}mariadb_test"
"$bin" query "${prefix}mariadb_test"
