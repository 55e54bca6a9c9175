#!/usr/bin/env bash
# Takes the documentation's screenshot of the converter window after a demo run, under a
# virtual X display.   Usage: screenshot.sh BUILD_DIR [IMAGE]   (default docs/converter-window.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: screenshot.sh BUILD_DIR [IMAGE]}" && pwd)
image=${2:-$root/docs/converter-window.png}
mkdir -p "$(dirname "$image")"
cmake --build "$build" --target converter-screenshot converter-cli
"$root/scripts/demo-data.sh" "$build" "$build/demo" >/dev/null
ODBCSYSINI=$build/odbc ODBCINI=$build/odbc/odbc.ini QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
  "$build/app/converter-screenshot" "$build/demo/pictera.db" "$build/demo/pictera-dest.db" "$image"
echo "Screenshot: $image"
