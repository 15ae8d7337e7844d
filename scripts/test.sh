#!/usr/bin/env bash
# Sets everything up and runs the tests: the README's test command.
#   bash scripts/test.sh           every test but the end-to-end farm (label "long")
#   bash scripts/test.sh --long    that too (two laps in real time)
set -euo pipefail
select=(-LE long)
if [ "${1:-}" = "--long" ]; then
  select=()
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build=${TARNELL_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "${select[@]}" "$@"
