#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer/UBSan, starts private MariaDB and
# PostgreSQL servers and runs every test against them and against SQLite, then the table
# writer's tests again under ThreadSanitizer. The servers are stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
# Every C++ file follows the house style (scripts/format.sh applies it).
bash scripts/format.sh --check

# Servers of this run's own, each in a fresh temporary folder.
export CONVERTER_MARIADB_DIR CONVERTER_POSTGRESQL_DIR
CONVERTER_MARIADB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/converter-test-mariadb.XXXXXX")
CONVERTER_POSTGRESQL_DIR=$(mktemp -d "${TMPDIR:-/tmp}/converter-test-postgresql.XXXXXX")
cleanup() {
  bash scripts/mariadb-server.sh stop >/dev/null || true
  bash scripts/postgresql-server.sh stop >/dev/null || true
  rm -rf "$CONVERTER_MARIADB_DIR" "$CONVERTER_POSTGRESQL_DIR"
}
trap cleanup EXIT
bash scripts/mariadb-server.sh start
bash scripts/postgresql-server.sh start

cmake --preset asan
cmake --build --preset asan
# The build wrote the ODBC configuration; point it at this run's servers.
bash scripts/odbc-config.sh "$root/build/asan/odbc"

export CONVERTER_REQUIRE_MARIADB=1 CONVERTER_REQUIRE_POSTGRESQL=1
ctest --preset asan

# The table writer's threads, under ThreadSanitizer: its tests on every back-end.
cmake --preset tsan
cmake --build --preset tsan --target dbaccess_table_copy_test
bash scripts/odbc-config.sh "$root/build/tsan/odbc"
ctest --preset tsan -R '^dbaccess_table_copy_test$'

# The Debian packages, built from the release build and checked (lintian, their files, the
# programs run from them).
bash scripts/package-check.sh
