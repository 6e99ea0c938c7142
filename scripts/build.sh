#!/usr/bin/env bash
# Builds the user interface, then the native side with the given CMake preset
# (debug by default). The native build embeds ui/dist.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
(cd ui && npm run build)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
