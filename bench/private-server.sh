# Sourced by the benchmark scripts. use_private_server [mariadb|postgresql] starts that private
# server (scripts/NAME-server.sh; MariaDB when no name is given) when none is running;
# stop_private_server, called as the script ends, stops again each server that
# use_private_server started.
server_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/scripts
started_private_servers=()

use_private_server() {
  local script=$server_scripts/${1:-mariadb}-server.sh
  if ! "$script" status >/dev/null; then
    "$script" start >/dev/null
    started_private_servers+=("$script")
  fi
}

stop_private_server() {
  local script
  for script in "${started_private_servers[@]}"; do "$script" stop >/dev/null; done
}
