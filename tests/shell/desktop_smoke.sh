#!/usr/bin/env bash
# Starts the desktop window under a virtual display, waits until its page has made its first call
# (the program reports "window main ready"), photographs the screen and checks that the picture is
# not blank. Skips (status 77) where no virtual display can be made.
# usage: desktop_smoke.sh <vellox> <screenshot.png>
set -euo pipefail
vellox=$1
shot=$2
for tool in xvfb-run import convert; do
  command -v "$tool" >/dev/null || { echo "desktop smoke test skipped: $tool is missing"; exit 77; }
done
home=$(mktemp -d)
# WebKit's helper processes may still be writing their caches for a moment after the window ends.
trap 'sleep 1; rm -rf "$home" 2>/dev/null || true' EXIT

HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache NO_AT_BRIDGE=1 \
ASAN_OPTIONS=detect_leaks=0 \
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  vellox=$1 shot=$2 log=$HOME/vellox.log
  "$vellox" >"$log" 2>&1 &
  pid=$!
  ready=no
  for _ in $(seq 1 600); do
    if grep -q "window main ready" "$log"; then ready=yes; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ $ready == yes ]]; then
    sleep 2  # let the first frame paint
    import -window root "$shot"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ $ready != yes ]]; then
    echo "the main window never reported ready; its output:"
    cat "$log"
    exit 1
  fi
' bash "$vellox" "$shot"

deviation=$(convert "$shot" -colorspace Gray -format "%[fx:standard_deviation]" info:)
echo "screenshot $shot, grey standard deviation $deviation"
awk -v d="$deviation" 'BEGIN { exit !(d > 0.01) }' || { echo "the screenshot is blank"; exit 1; }
