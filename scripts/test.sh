#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer/UBSan, starts private MariaDB and
# PostgreSQL servers and, where ../shared/tds-server is beside the repository, the SQL-Server-
# compatible test server, and runs every test against them and against SQLite, then the table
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
tds_script=../shared/tds-server/tds-server.sh
tds_dir=
cleanup() {
  bash scripts/mariadb-server.sh stop >/dev/null || true
  bash scripts/postgresql-server.sh stop >/dev/null || true
  if [ -n "$tds_dir" ]; then bash "$tds_script" stop "$tds_dir/server" >/dev/null || true; fi
  rm -rf "$CONVERTER_MARIADB_DIR" "$CONVERTER_POSTGRESQL_DIR" ${tds_dir:+"$tds_dir"}
}
trap cleanup EXIT
bash scripts/mariadb-server.sh start
bash scripts/postgresql-server.sh start

# Whether something answers on 127.0.0.1:PORT.
port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# A port nothing listens on, for this run's TDS server: other servers on the machine may hold
# 1433 and others.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" || { echo "$port"; return; }
  done
  echo "test.sh: no free port for the SQL Server test server" >&2
  return 1
}

if [ -f "$tds_script" ]; then
  export CONVERTER_SQLSERVER_PORT=${CONVERTER_SQLSERVER_PORT:-$(free_port)}
  # The server runs as its own user, which must reach the folder.
  tds_dir=$(mktemp -d "${TMPDIR:-/tmp}/converter-test-sqlserver.XXXXXX")
  chmod 755 "$tds_dir"
  bash "$tds_script" start "$tds_dir/server" "$CONVERTER_SQLSERVER_PORT"
  # The start script takes a server already answering on the port as its own: make sure this
  # run's server is the one that answers.
  [ -f "$tds_dir/server/data/postmaster.pid" ] ||
    { echo "test.sh: port $CONVERTER_SQLSERVER_PORT is held by another server" >&2; exit 1; }
  export CONVERTER_REQUIRE_SQLSERVER=1
else
  unset CONVERTER_SQLSERVER_PORT
  echo "test.sh: no $tds_script beside the repository: the SQL Server cases are skipped"
fi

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
