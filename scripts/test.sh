#!/usr/bin/env bash
# Sets up, builds and runs every test: format check, native suites (debug
# build with sanitizers), the user interface's unit tests and the end-to-end
# journeys in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/format-check.sh
scripts/build.sh debug
ctest --preset debug
# The start command and the benchmarks use the optimised build: keep it building too.
cmake --preset release >/dev/null
cmake --build --preset release
(cd ui && npm run typecheck && npm test)
if [[ -n "$(find tests/e2e -name '*.e2e.ts' -print -quit 2>/dev/null)" ]]; then
  (cd ui && npm run e2e)
fi
