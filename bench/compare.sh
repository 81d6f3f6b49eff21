#!/usr/bin/env bash
# Side by side on the same generated lesson file (1,000 lessons, 1,000,000 entries):
#   our load (whole process)     against  wc -l
#   one SaveToFile               against  the floor of a save that never leaves half a file:
#                                         cp to a temporary file, sync it, mv it over the
#                                         target, sync the folder
#   one SearchBedeutung          against  grep -F -c
# and our peak memory against the file's size. Each time is the best of several runs.
# usage: bench/compare.sh [BUILD-DIR]   (configured with -DMERKWERK_BENCH=ON, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
tool=$build/bench/lessons_tool
[ -x "$tool" ] || { echo "build $tool first: cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMERKWERK_BENCH=ON && cmake --build $build --target lessons_tool" >&2; exit 1; }
runs=${RUNS:-7}
text=tree # occurs in some meanings of the generated file

mkdir -p bench/data
file=bench/data/big.lek
[ -f "$file" ] || "$tool" generate "$file" 1000 1000000
size=$(stat -c %s "$file")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Best wall time of a whole command over $runs runs, in seconds.
best() {
  local b=
  for _ in $(seq "$runs"); do
    local s e
    s=$(date +%s%N)
    # Not /dev/null: grep notices it and stops at the first match.
    "$@" >"$scratch/out"
    e=$(date +%s%N)
    [ -z "$b" ] || [ $((e - s)) -lt "$b" ] && b=$((e - s))
  done
  awk -v n="$b" 'BEGIN { printf "%.4f", n / 1e9 }'
}
replace_and_sync() {
  cp "$file" "$scratch/.copy.tmp"
  sync "$scratch/.copy.tmp"
  mv "$scratch/.copy.tmp" "$scratch/copy.lek"
  sync "$scratch"
}

cat "$file" >/dev/null # into the page cache for everyone
wc_t=$(best wc -l "$file")
load_t=$(best "$tool" load "$file")
cp "$file" "$scratch/copy.lek"
cp_t=$(best replace_and_sync)
save_t=$("$tool" save "$file" "$scratch/saved.lek" "$runs" | cut -d' ' -f1)
cmp -s "$file" "$scratch/saved.lek" || { echo "saved file differs from the generated one" >&2; exit 1; }
grep_t=$(best grep -F -c "$text" "$file")
search=$("$tool" search "$file" "$text" "$runs")
search_t=${search%% *}
hits=${search##* }
grep_hits=$(grep -F -c "$text" "$file")
peak_kb=$(/usr/bin/time -v "$tool" load "$file" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }')

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
printf 'file: %s, %d bytes, %s lines\n' "$file" "$size" "$(wc -l <"$file")"
printf '%-28s %9ss   %-22s %9ss   %7s  (target <= 5x)\n' "load (process)" "$load_t" "wc -l" "$wc_t" "$(ratio "$load_t" "$wc_t")"
printf '%-28s %9ss   %-22s %9ss   %7s  (target <= 1x)\n' "SaveToFile" "$save_t" "cp+sync+mv+sync" "$cp_t" "$(ratio "$save_t" "$cp_t")"
printf '%-28s %9ss   %-22s %9ss   %7s  (target <= 0.67x)\n' "SearchBedeutung \"$text\"" "$search_t" "grep -F -c" "$grep_t" "$(ratio "$search_t" "$grep_t")"
printf '%-28s %9s entries    %-17s %9s lines\n' "  hits" "$hits" "  grep -F -c" "$grep_hits"
printf '%-28s %9s KB   file %d KB   %7s  (target <= 2.5x)\n' "peak memory (load)" "$peak_kb" $((size / 1024)) "$(ratio $((peak_kb * 1024)) "$size")"
