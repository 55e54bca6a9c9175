#!/usr/bin/env bash
# A private PostgreSQL server for tests and benchmarks: its own cluster and socket under a
# temporary folder, reachable only through that socket (no network port).
#   postgresql-server.sh start | stop | status | socket
# "socket" prints the socket's folder, which clients give as the host name.
# CONVERTER_POSTGRESQL_DIR overrides the folder. The server has a user convtest/convtest
# that may create databases, and an empty database convtest. Run as root, the server runs as
# the postgres user, which owns the folder.
set -euo pipefail
base=${CONVERTER_POSTGRESQL_DIR:-${TMPDIR:-/tmp}/converter-postgresql}
data=$base/data
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)

# Runs a server program as the user that owns the cluster.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
running() { [ -S "$base/.s.PGSQL.5432" ] && "$bindir/pg_isready" -q -h "$base" 2>/dev/null; }
superuser_sql() { "$bindir/psql" -h "$base" -U postgres -d postgres -v ON_ERROR_STOP=1 -qAt "$@"; }

case "${1:-}" in
start | stop | status)
  [ -n "$bindir" ] || { echo "postgresql: no server installed (scripts/install-deps.sh)" >&2; exit 1; } ;;
esac

case "${1:-}" in
socket) echo "$base" ;;
status) if running; then echo "running ($base)"; else echo "stopped"; exit 1; fi ;;
start)
  if running; then echo "postgresql: already running ($base)"; exit 0; fi
  mkdir -p "$base"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$base"
  chmod 700 "$base"
  if [ ! -f "$data/PG_VERSION" ]; then
    # Whoever reaches the socket (the folder's owner, or root) logs in without a password check:
    # a password costs each connect tens of milliseconds, and tests connect thousands of times.
    as_owner "$bindir/initdb" -D "$data" -U postgres -E UTF8 --locale=C.UTF-8 --auth-local=trust --auth-host=reject \
      >"$base/initdb.log" 2>&1 || { cat "$base/initdb.log"; exit 1; }
  fi
  # Relaxed durability like the private MariaDB server's: commits do not wait for the disk.
  as_owner "$bindir/pg_ctl" -D "$data" -l "$base/server.log" -w -t 60 start \
    -o "-c listen_addresses='' -c unix_socket_directories='$base' -c synchronous_commit=off" >/dev/null \
    || { echo "postgresql: did not start"; cat "$base/server.log"; exit 1; }
  superuser_sql <<'SQL'
DO $$ BEGIN
  IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'convtest') THEN
    CREATE ROLE convtest LOGIN CREATEDB PASSWORD 'convtest';
  END IF;
END $$;
SQL
  [ -n "$(superuser_sql -c "SELECT 1 FROM pg_database WHERE datname = 'convtest'")" ] ||
    superuser_sql -c "CREATE DATABASE convtest OWNER convtest"
  echo "postgresql: running ($base)" ;;
stop)
  if [ -f "$data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
  fi
  echo "postgresql: stopped" ;;
*) echo "usage: $0 start|stop|status|socket" >&2; exit 2 ;;
esac
