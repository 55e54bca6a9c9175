# Sourced by the benchmark scripts. use_private_server starts the private MariaDB server of
# scripts/mariadb-server.sh when none is running; stop_private_server, called as the script
# ends, stops it again only if use_private_server started it.
server_script=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts/mariadb-server.sh
started_private_server=0

use_private_server() {
  if ! "$server_script" status >/dev/null; then
    "$server_script" start >/dev/null
    started_private_server=1
  fi
}

stop_private_server() {
  if [ "$started_private_server" = 1 ]; then "$server_script" stop >/dev/null; fi
}
