#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer/UBSan, starts a private MariaDB
# server and runs every test against it and against SQLite. The server is stopped at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

# A server of this run's own, in a fresh temporary folder.
export CONVERTER_MARIADB_DIR
CONVERTER_MARIADB_DIR=$(mktemp -d "${TMPDIR:-/tmp}/converter-test-mariadb.XXXXXX")
cleanup() {
  bash scripts/mariadb-server.sh stop >/dev/null || true
  rm -rf "$CONVERTER_MARIADB_DIR"
}
trap cleanup EXIT
bash scripts/mariadb-server.sh start

cmake --preset asan
cmake --build --preset asan
# The build wrote the ODBC configuration; point it at this run's server.
bash scripts/odbc-config.sh "$root/build/asan/odbc"

export CONVERTER_REQUIRE_MARIADB=1
ctest --preset asan
