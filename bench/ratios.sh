#!/usr/bin/env bash
# The three start-to-finish ratios in one run, as the README's performance section quotes them:
#   1. the explanation reader over a 50 MB file against reading its bytes once (lfd_bench);
#   2. a one-thread date search that parses every line of ~28 million listing lines
#      (quillmap-find --threads 1 -d 2030/01/01 -c) against wc -l over the same files;
#   3. quillmap's start to its first paint with 9,999 rows in, beside tidewire-standin, against
#      a minimal Qt Widgets window's start to its first paint (window_start_bench, under Xvfb).
# Builds nothing: it uses a Release build with the benchmarks, by default build/bench-rel:
#   cmake -S . -B build/bench-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON -DQM_TESTS=OFF
#   cmake --build build/bench-rel
# Environment: BUILD (build folder), CORPUS (where the five huge sample archives are generated,
# kept between runs; about 1.9 GB), RUNS (timed runs of each whole command, default 11).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/bench-rel}
corpus=${CORPUS:-${TMPDIR:-/tmp}/quillmap-bench-28m}
runs=${RUNS:-11}
bin=$build/bin

for b in lfd_bench window_start_bench first_paint_window quillmap quillmap-find quillmap-sample-archive tidewire-standin; do
    [[ -x $bin/$b ]] || { echo "missing $bin/$b: build the Release tree with the benchmarks first" >&2; exit 2; }
done
for t in wc awk Xvfb; do
    command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 2; }
done

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo), load $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. The explanation reader.
lfd=$("$bin/lfd_bench" --benchmark_filter='BM_ReadBytesOnce|BM_TReadLfd$' --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true 2>/dev/null | grep 'x reading the bytes once')
lfd_ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "x") {print $(i - 1); exit}}' <<<"$lfd")

# 2. The one-thread full parse. Five huge sample archives (seeds 1 to 5) make the corpus; each
#    library is named by its seed too, so that no two logs stand for one library.
if [[ ! -f $corpus/.complete ]]; then
    rm -rf "$corpus"
    for s in 1 2 3 4 5; do
        "$bin/quillmap-sample-archive" --out "$corpus/a$s" --size huge --seed "$s" >/dev/null
    done
    touch "$corpus/.complete"
fi
mapfile -t logs < <(find -L "$corpus" -type f -iname '*.log' | LC_ALL=C sort)
range=$corpus/range.tsv
: >"$range"
for f in "${logs[@]}"; do
    rel=${f#"$corpus"/a}
    go=$(basename "$(dirname "$f")")${rel%%/*}
    n=$(basename "$f" | tr -cd '0-9')
    printf '%s\t%d\t%s\n' "$go" "$((10#${n:-0}))" "$f" >>"$range"
done
lines=$(cat "${logs[@]}" | wc -l)
cat "${logs[@]}" >/dev/null # page-cached, as for wc

# median_ms CMD...: the median wall time of $runs runs after one warm-up.
median_ms() {
    local times=() i s e
    "$@" >/dev/null 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        s=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        e=$(date +%s%N)
        times+=($(((e - s) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)] / 1000}'
}
wc_ms=$(median_ms wc -l "${logs[@]}")
find_ms=$(median_ms "$bin/quillmap-find" --range-file "$range" --threads 1 -d 2030/01/01 -c)
find_ratio=$(awk -v a="$find_ms" -v b="$wc_ms" 'BEGIN {printf "%.2f", a / b}')

# 3. The window's start.
win=$("$bin/window_start_bench" 2>/dev/null | grep '^window start:')
win_ratio=$(awk '{for (i = 1; i <= NF; ++i) if ($i == "x") {print $(i - 1); exit}}' <<<"$win")

echo
echo "explanation reader, 50 MB file:     $lfd_ratio x reading the bytes once   (goal 2)"
echo "  $lfd"
echo "one-thread full parse, $lines lines: $find_ratio x wc -l ($find_ms ms against $wc_ms ms)   (goal 2)"
echo "window start, 9,999 rows:           $win_ratio x a minimal Qt window   (goal 1.5)"
echo "  $win"
