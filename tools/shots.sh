#!/bin/sh
# Takes the user guide's pictures of the real windows into docs/: needs Xvfb and a
# window manager that draws Chinese titles (openbox). Usage: sh tools/shots.sh [build dir] [display]
set -e
build=${1:-build}
display=${2:-:99}
cmake --build "$build" --target vuzur-shots
Xvfb "$display" -screen 0 1280x900x24 & xvfb=$!
sleep 1
DISPLAY=$display openbox & wm=$!
sleep 2
DISPLAY=$display QT_QPA_PLATFORM=xcb VUZUR_TEMPLATE_DB="$build/tests/template/VEDOD.FDB" \
    VUZUR_SHOTS_DIR="$(dirname "$0")/../docs" "$build/tests/bin/vuzur-shots" || status=$?
kill "$wm" "$xvfb"
exit ${status:-0}
