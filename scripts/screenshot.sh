#!/usr/bin/env bash
# Takes the documentation's screenshots of the converter window during and after a demo run,
# under a virtual X display.
#   Usage: screenshot.sh BUILD_DIR [DURING_IMAGE [AFTER_IMAGE]]
#   (default docs/converter-window-run.png and docs/converter-window.png)
# QT_SCALE_FACTOR and SCREEN (default 1024x768) try other displays, e.g.
#   QT_SCALE_FACTOR=1.5 SCREEN=1280x800 screenshot.sh build/release /tmp/run.png /tmp/after.png
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: screenshot.sh BUILD_DIR [DURING_IMAGE [AFTER_IMAGE]]}" && pwd)
during=${2:-$root/docs/converter-window-run.png}
after=${3:-$root/docs/converter-window.png}
mkdir -p "$(dirname "$during")" "$(dirname "$after")"
cmake --build "$build" --target converter-screenshot converter-cli
"$root/scripts/demo-data.sh" "$build" "$build/demo" >/dev/null
ODBCSYSINI=$build/odbc ODBCINI=$build/odbc/odbc.ini QT_QPA_PLATFORM=xcb ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
  xvfb-run -a -s "-screen 0 ${SCREEN:-1024x768}x24 -dpi 96" \
  "$build/app/converter-screenshot" "$build/demo/pictera.db" "$build/demo/pictera-dest.db" "$during" "$after"
echo "Screenshots: $during $after"
