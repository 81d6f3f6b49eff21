#!/usr/bin/env bash
# merkwerk-convert side by side with xmllint on a generated lesson file of 1,000 lessons and
# ENTRIES entries (default 1,000,000) and its KVTML form (about 200 MB a million):
#   .lek -> .kvtml and .kvtml -> .lek   against  xmllint --stream --noout on the same KVTML
# and the converter's peak memory in both directions against the lesson file's size.
# Each figure is the best of several runs (RUNS, default 3): wall time, and processor time
# (user + system), which a busy shared machine disturbs less.
# Time and memory should grow with the entries: run ENTRIES=1000000 and ENTRIES=10000000 and
# compare the ratios. CONVERT=PATH measures another build of the converter (say, an older one).
# usage: bench/convert_compare.sh [BUILD-DIR]   (configured with -DMERKWERK_BENCH=ON, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
tool=$build/bench/lessons_tool
convert=${CONVERT:-$build/src/convert/merkwerk-convert}
entries=${ENTRIES:-1000000}
for exe in "$tool" "$convert"; do
  [ -x "$exe" ] || { echo "build $exe first: cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DMERKWERK_BENCH=ON && cmake --build $build --target lessons_tool merkwerk-convert" >&2; exit 1; }
done
command -v xmllint >/dev/null || { echo "xmllint is missing: sudo apt-get install libxml2-utils" >&2; exit 1; }
runs=${RUNS:-3}

mkdir -p bench/data
lek=bench/data/big-$entries.lek
[ -f "$lek" ] || "$tool" generate "$lek" 1000 "$entries"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
kvtml=$scratch/big.kvtml
"$convert" "$lek" "$kvtml" 2>/dev/null

# Best wall time and best processor time of a whole command over $runs runs: "WALL CPU".
best() {
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %U %S' -o "$scratch/time" "$@" 2>/dev/null
    cat "$scratch/time"
  done | awk 'NR == 1 || $1 < w { w = $1 } NR == 1 || $2 + $3 < c { c = $2 + $3 } END { printf "%.2f %.2f", w, c }'
}
peak() {
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ { print $2 }'
}

cat "$lek" "$kvtml" >/dev/null # into the page cache for everyone
xml_t=$(best xmllint --stream --noout "$kvtml")
to_kvtml_t=$(best "$convert" --force "$lek" "$scratch/out.kvtml")
to_lek_t=$(best "$convert" --force "$kvtml" "$scratch/out.lek")
cmp -s "$lek" "$scratch/out.lek" || { echo "the lesson file did not come back the same" >&2; exit 1; }
cmp -s "$kvtml" "$scratch/out.kvtml" || { echo "the KVTML file differs between runs" >&2; exit 1; }
to_kvtml_kb=$(peak "$convert" --force "$lek" "$scratch/out.kvtml")
to_lek_kb=$(peak "$convert" --force "$kvtml" "$scratch/out.lek")

lek_size=$(stat -c %s "$lek")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
printf 'lesson file %s: %d bytes; KVTML: %d bytes\n' "$lek" "$lek_size" "$(stat -c %s "$kvtml")"
row() { # label, "WALL CPU" of ours, "WALL CPU" of xmllint
  read -r w c <<<"$2"
  read -r xw xc <<<"$3"
  printf '%-16s wall %7ss cpu %7ss | xmllint --stream --noout wall %7ss cpu %7ss | %6s wall %6s cpu (target <= 3x)\n' \
    "$1" "$w" "$c" "$xw" "$xc" "$(ratio "$w" "$xw")" "$(ratio "$c" "$xc")"
}
row ".lek -> .kvtml" "$to_kvtml_t" "$xml_t"
row ".kvtml -> .lek" "$to_lek_t" "$xml_t"
printf '%-22s %8s KB   lesson file %d KB   %7s  (target <= 4x)\n' "peak .lek -> .kvtml" "$to_kvtml_kb" $((lek_size / 1024)) "$(ratio $((to_kvtml_kb * 1024)) "$lek_size")"
printf '%-22s %8s KB   lesson file %d KB   %7s  (target <= 4x)\n' "peak .kvtml -> .lek" "$to_lek_kb" $((lek_size / 1024)) "$(ratio $((to_lek_kb * 1024)) "$lek_size")"
