#!/usr/bin/env bash
# Sets everything up and runs the tests: the README's test command.
#   bash scripts/test.sh             every test but the end-to-end farm (label "long")
#   bash scripts/test.sh --long      that too (two laps in real time)
#   bash scripts/test.sh --sanitize  the same suite built with AddressSanitizer,
#                                    LeakSanitizer and UndefinedBehaviorSanitizer
#                                    in build-sanitize/
# Further arguments go to ctest (for example -R farm).
set -euo pipefail
select=(-LE long)
sanitize=0
while [ $# -gt 0 ]; do
  case "$1" in
    --long) select=() ;;
    --sanitize) sanitize=1 ;;
    *) break ;;
  esac
  shift
done
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
if [ "$sanitize" = 1 ]; then
  export TARNELL_BUILD_DIR=${TARNELL_BUILD_DIR:-$root/build-sanitize}
  export TARNELL_SANITIZE=ON
  # A finding ends the program that made it, so the test fails and names it.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$root/scripts/sanitizer_suppressions.txt:print_suppressions=0
fi
bash "$root/scripts/build.sh"
build=${TARNELL_BUILD_DIR:-$root/build}
bash "$root/scripts/check_symbols.sh" "$build"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --no-tests=error -j "$(nproc)" "${select[@]}" "$@"
