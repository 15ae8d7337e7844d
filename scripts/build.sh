#!/usr/bin/env bash
# Configures and builds Tarnell into build/ (or $TARNELL_BUILD_DIR).
#   bash scripts/build.sh [TARGET...]   only these targets (default: everything)
# TARNELL_SANITIZE=ON builds with the address, leak and undefined-behaviour
# sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARNELL_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNELL_SANITIZE="${TARNELL_SANITIZE:-OFF}" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
