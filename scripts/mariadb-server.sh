#!/usr/bin/env bash
# A private MariaDB server for tests and benchmarks: its own data directory and socket
# under a temporary folder, reachable only through that socket (no network port), or also on
# 127.0.0.1 at the port CONVERTER_MARIADB_PORT names.
#   mariadb-server.sh start | stop | status | socket
# CONVERTER_MARIADB_DIR overrides the folder. The server has a user convtest/convtest
# with every privilege (from the socket and from 127.0.0.1) and an empty database convtest.
set -euo pipefail
base=${CONVERTER_MARIADB_DIR:-${TMPDIR:-/tmp}/converter-mariadb}
socket=$base/mysqld.sock
pidfile=$base/mysqld.pid

running() { [ -S "$socket" ] && mariadb-admin --socket="$socket" -uroot ping >/dev/null 2>&1; }

case "${1:-}" in
socket) echo "$socket" ;;
status) if running; then echo "running ($socket)"; else echo "stopped"; exit 1; fi ;;
start)
  if running; then echo "mariadb: already running ($socket)"; exit 0; fi
  mkdir -p "$base"
  user_opt=()
  [ "$(id -u)" -eq 0 ] && { chown -R mysql:mysql "$base" 2>/dev/null || true; user_opt=(--user=mysql); }
  if [ ! -d "$base/data/mysql" ]; then
    mariadb-install-db --no-defaults "${user_opt[@]}" --datadir="$base/data" \
      --auth-root-authentication-method=socket >"$base/install.log" 2>&1 \
      || { cat "$base/install.log"; exit 1; }
  fi
  network=(--skip-networking)
  [ -n "${CONVERTER_MARIADB_PORT:-}" ] && network=(--port="$CONVERTER_MARIADB_PORT" --bind-address=127.0.0.1)
  mariadbd --no-defaults "${user_opt[@]}" --datadir="$base/data" --socket="$socket" \
    --pid-file="$pidfile" "${network[@]}" \
    --log-error="$base/error.log" --innodb-buffer-pool-size=256M \
    --innodb-flush-log-at-trx-commit=2 --max-allowed-packet=256M \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci >>"$base/server.log" 2>&1 &
  for _ in $(seq 1 60); do running && break; sleep 0.5; done
  running || { echo "mariadb: did not start"; cat "$base/error.log"; exit 1; }
  mariadb --socket="$socket" -uroot <<SQL
CREATE DATABASE IF NOT EXISTS convtest;
CREATE USER IF NOT EXISTS 'convtest'@'localhost' IDENTIFIED BY 'convtest';
GRANT ALL PRIVILEGES ON *.* TO 'convtest'@'localhost' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS 'convtest'@'127.0.0.1' IDENTIFIED BY 'convtest';
GRANT ALL PRIVILEGES ON *.* TO 'convtest'@'127.0.0.1' WITH GRANT OPTION;
SQL
  echo "mariadb: running ($socket)" ;;
stop)
  if [ -f "$pidfile" ]; then
    mariadb-admin --socket="$socket" -uroot shutdown >/dev/null 2>&1 || kill "$(cat "$pidfile")" 2>/dev/null || true
    for _ in $(seq 1 60); do [ -f "$pidfile" ] || break; sleep 0.5; done
  fi
  echo "mariadb: stopped" ;;
*) echo "usage: $0 start|stop|status|socket" >&2; exit 2 ;;
esac
