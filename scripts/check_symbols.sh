#!/usr/bin/env bash
# Fails when an external symbol is defined in more than one object file of the
# build. A static library gives the linker the first definition it meets and
# drops the other without a word, so two layers defining the same function
# (even with different return types) link, and one of them calls the wrong one.
#   bash scripts/check_symbols.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${TARNELL_BUILD_DIR:-$root/build}}

mapfile -d '' objects < <(find "$build" -name '*.o' -path '*/CMakeFiles/*' -print0 | sort -z)
if [ ${#objects[@]} -eq 0 ]; then
  echo "check_symbols: no object files under $build; build first (bash scripts/build.sh)" >&2
  exit 2
fi

# The source an object was compiled from: CMake writes SUBDIR/CMakeFiles/
# TARGET.dir/PATH.o, with "__" for each ".." in PATH. One source built into
# two programs is one definition, not two.
source_of() {
  local rel=${1#"$build"/} sub path
  sub=${rel%%/CMakeFiles/*}
  [ "$sub" = "$rel" ] && sub=.
  [[ "$rel" == CMakeFiles/* ]] && sub=.
  path=${rel#*.dir/}
  path=${path%.o}
  path=${path//__/..}
  realpath -m --relative-to="$root" "$root/$sub/$path"
}

# Strong definitions only (text, data, bss, read-only); inline functions and
# templates are weak and may be defined everywhere. Every program has a main.
duplicates=$(
  for o in "${objects[@]}"; do
    nm --defined-only --extern-only "$o" 2>/dev/null |
      awk -v src="$(source_of "$o")" '$2 ~ /^[TDBR]$/ && $3 != "main" { print $3 "\t" src }'
  done | sort -u | awk -F'\t' '
    $1 == last { if (!shown) { print last "\t" first; shown = 1 } print $1 "\t" $2; next }
    { last = $1; first = $2; shown = 0 }'
)

if [ -z "$duplicates" ]; then
  echo "check_symbols: no symbol is defined in two source files (${#objects[@]} object files)"
  exit 0
fi

echo "check_symbols: these symbols are defined in more than one source file;" >&2
echo "give each its library's namespace (or make it file-local):" >&2
cut -f1 <<<"$duplicates" | sort -u | while read -r symbol; do
  echo "  $(c++filt "$symbol")" >&2
  awk -F'\t' -v s="$symbol" '$1 == s { print "      " $2 }' <<<"$duplicates" >&2
done
exit 1
