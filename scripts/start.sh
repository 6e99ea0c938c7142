#!/usr/bin/env bash
# Sets up, builds and starts the program: the desktop window where there is a
# display, otherwise the browser bridge (open the printed address).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  exec build/release/vellox "$@"
else
  exec build/release/vellox --serve "$@"
fi
