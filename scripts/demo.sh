#!/usr/bin/env bash
# The demo: builds the converter and the tools beside it (norvak-host, scramble-password),
# creates the demo data sources (SQLite files) and opens the window on them; without a display
# it runs the command-line front end on the same demo.
# Installs what is missing first.   BUILD_DIR overrides the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/demo}
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target converter converter-cli norvak-host scramble-password
"$root/scripts/demo-data.sh" "$build" "$build/demo"
export ODBCSYSINI=$build/odbc ODBCINI=$build/odbc/odbc.ini
source_db=$build/demo/pictera.db
dest_db=$build/demo/pictera-dest.db
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the window: choose Pictera, press both \"Open\" buttons (Esc at the login prompt), then \"Go!\"."
  exec "$build/app/converter" --source "$source_db" --dest "$dest_db"
fi
echo "No display: running the command-line front end on the demo."
exec "$build/app/converter-cli" --type pictera --source "$source_db" --dest "$dest_db" --delete
