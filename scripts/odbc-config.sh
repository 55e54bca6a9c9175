#!/usr/bin/env bash
# Writes the project's odbcinst.ini (drivers by full path) and odbc.ini (demo and test
# data sources) into DIR. Select them with ODBCSYSINI=DIR ODBCINI=DIR/odbc.ini.
# The MariaDB and PostgreSQL test data sources point at the private servers of
# scripts/mariadb-server.sh and scripts/postgresql-server.sh; the SQL Server one, written only
# while CONVERTER_SQLSERVER_PORT is set, at the SQL-Server-compatible test server that
# scripts/test.sh starts on that port of 127.0.0.1 (the tests log in through their connection
# strings).
# CONVERTER_ODBC_TRACE=FILE makes the driver manager log every ODBC call into FILE.
set -euo pipefail
dir=${1:?usage: odbc-config.sh DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
libdir=$(dirname "$(find /usr/lib -name libsqlite3odbc.so -print -quit 2>/dev/null || true)")
[ "$libdir" != "." ] || libdir=/usr/lib/x86_64-linux-gnu/odbc
mariadb_socket=$("$here/mariadb-server.sh" socket)
postgresql_socket_dir=$("$here/postgresql-server.sh" socket)

{
if [ -n "${CONVERTER_ODBC_TRACE:-}" ]; then
  printf '[ODBC]\nTrace=Yes\nTraceFile=%s\n\n' "$CONVERTER_ODBC_TRACE"
fi
cat <<INI
[SQLite3]
Description=SQLite3 ODBC Driver
Driver=$libdir/libsqlite3odbc.so
Setup=$libdir/libsqlite3odbc.so
Threading=2

[MariaDB]
Description=MariaDB Connector/ODBC
Driver=$libdir/libmaodbc.so
Threading=0

[FreeTDS]
Description=FreeTDS (SQL Server)
Driver=$libdir/libtdsodbc.so

[PostgreSQL]
Description=PostgreSQL ODBC driver (psqlODBC, ANSI: UTF-8 passes as it is)
Driver=$libdir/psqlodbca.so
Threading=0
INI
} > "$dir/odbcinst.ini"

cat > "$dir/odbc.ini" <<INI
[mariadb_test]
Description=Private MariaDB server of the tests
Driver=MariaDB
SOCKET=$mariadb_socket
DATABASE=convtest
USER=convtest
PASSWORD=convtest

[postgresql_test]
Description=Private PostgreSQL server of the tests
Driver=PostgreSQL
Servername=$postgresql_socket_dir
Database=convtest
Username=convtest
Password=convtest
INI

if [ -n "${CONVERTER_SQLSERVER_PORT:-}" ]; then
  cat >> "$dir/odbc.ini" <<INI

[sqlserver_test]
Description=SQL-Server-compatible test server (../shared/tds-server)
Driver=FreeTDS
Server=127.0.0.1
Port=$CONVERTER_SQLSERVER_PORT
Database=master
TDS_Version=7.4
ClientCharset=UTF-8
INI
fi
