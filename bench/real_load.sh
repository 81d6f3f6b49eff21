#!/usr/bin/env bash
# The program on a real X server (Xvfb) under a real window manager (openbox), medians of
# RUNS (5) runs each, times from the start of the process:
#   main window painted                                          (every run)
#   trainer:  lesson selection painted with the lessons of a file of 1,000 lessons and
#             1,000,000 entries (bench/data/big.lek, as bench/compare.sh)
#   editor:   the editor's entry list painted with a lesson of 100,000 entries
#   empty:    nothing loaded (the program started on its own)
#   nothing:  the trainer and its lesson selection on an empty lesson file
# each as a ratio to the main window's time; the peak memory; whether the trainer was painted
# with the busy cursor up before its file was read; and the time from the request to end to
# the end of the process, loaded against empty and against the same windows holding nothing.
# usage: bench/real_load.sh [BUILD-DIR]   (configured with -DMERKWERK_BENCH=ON, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
bench=$build/bench/real_load_bench
tool=$build/bench/lessons_tool
for t in "$bench" "$tool"; do
  [ -x "$t" ] || { echo "build $t first: cmake --build $build --target real_load_bench lessons_tool" >&2; exit 1; }
done
export RUNS=${RUNS:-5}

mkdir -p bench/data
[ -f bench/data/big.lek ] || "$tool" generate bench/data/big.lek 1000 1000000
[ -f bench/data/one-lesson.lek ] || "$tool" generate bench/data/one-lesson.lek 1 100000
: >bench/data/nothing.lek
cat bench/data/big.lek bench/data/one-lesson.lek >/dev/null # into the page cache

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/data" "$tmp/config" "$tmp/cache"
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache
export XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

xvfb-run -a -s "-screen 0 1024x768x24" bash -s "$bench" "$PWD/bench/data/big.lek" "$PWD/bench/data/one-lesson.lek" "$PWD/bench/data/nothing.lek" <<'INNER'
set -u
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null' EXIT
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# One run: prints "main trainer busy loaded peak_kb exit_s".
run() {
  local mode=$1 file=$2 out end quit
  [ "$mode" = nothing ] && mode=trainer
  out=$(t0=${EPOCHREALTIME/./}; MERKWERK_T0=${t0}000 MERKWERK_BENCH_MODE=$mode exec "$bench" ${file:+"$file"})
  end=${EPOCHREALTIME/./}
  quit=$(sed 's/.*quit_ns=\([0-9]*\).*/\1/' <<<"$out")
  awk -v o="$out" -v end="$end" -v quit="$quit" 'BEGIN {
    n = split(o, kv, /[ =]/); for (i = 1; i < n; i += 2) v[kv[i]] = kv[i + 1]
    printf "%s %s %s %s %s %.4f\n", v["main"], v["trainer"], v["busy"], v["loaded"], v["peak_kb"], (end * 1000 - quit) / 1e9
  }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

bench=$1
declare -A file=([empty]=$2 [trainer]=$2 [editor]=$3 [nothing]=$4)
for mode in empty nothing trainer editor; do : >"/tmp/real-load-$$-$mode"; done
# The modes take turns, so that a machine that slows down or speeds up meanwhile weighs on all.
for _ in $(seq 1 "$RUNS"); do
  for mode in empty nothing trainer editor; do
    # The empty run starts with no file, as the program started on its own.
    if [ "$mode" = empty ]; then run empty ""; else run "$mode" "${file[$mode]}"; fi >>"/tmp/real-load-$$-$mode"
  done
done
for mode in empty nothing trainer editor; do
  f=/tmp/real-load-$$-$mode
  main=$(cut -d' ' -f1 "$f" | median)
  loaded=$(cut -d' ' -f4 "$f" | median)
  peak=$(cut -d' ' -f5 "$f" | median)
  quit=$(cut -d' ' -f6 "$f" | median)
  busy=$(awk '$3 == 1 && $2 > 0 && $2 < $4 { n++ } END { print n + 0 }' "$f")
  case $mode in
    empty) printf '%-8s main window %7.4fs                                    peak %6d KB   end %7.4fs\n' "$mode" "$main" "$peak" "$quit"
           empty_quit=$quit ;;
    nothing) printf '%-8s main window %7.4fs  selection shown  %7.4fs  %5.2fx  peak %6d KB   end %7.4fs\n' \
               "$mode" "$main" "$loaded" "$(awk -v a="$loaded" -v b="$main" 'BEGIN { print a / b }')" "$peak" "$quit"
             nothing_quit=$quit ;;
    trainer) printf '%-8s main window %7.4fs  selection filled %7.4fs  %5.2fx  peak %6d KB   end %7.4fs (%.2fx empty, %.2fx nothing)  painted busy before the read: %d of %d\n' \
               "$mode" "$main" "$loaded" "$(awk -v a="$loaded" -v b="$main" 'BEGIN { print a / b }')" "$peak" "$quit" \
               "$(awk -v a="$quit" -v b="$empty_quit" 'BEGIN { print a / b }')" \
               "$(awk -v a="$quit" -v b="$nothing_quit" 'BEGIN { print a / b }')" "$busy" "$(wc -l <"$f")" ;;
    editor) printf '%-8s main window %7.4fs  lesson shown     %7.4fs  %5.2fx  peak %6d KB   end %7.4fs\n' \
              "$mode" "$main" "$loaded" "$(awk -v a="$loaded" -v b="$main" 'BEGIN { print a / b }')" "$peak" "$quit" ;;
  esac
  rm -f "$f"
done
INNER
