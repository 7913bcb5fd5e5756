#!/usr/bin/env bash
# Times quillmap-find's explanation search against ripgrep over the explanation files of a
# sample archive (by default the huge one: over 1 GB of explanations), all page-cached, in one
# run, and prints the ratios:
#  - a text found nowhere: quillmap-find -x reads every explanation file of a listing whose
#    items pass, rg -F -c reads every .lfd file (both on all cores);
#  - the generator's marker word, which it puts in one line of a few thousand items only, so
#    that rg's line count equals the hit count (the script checks that it does).
#
# Builds nothing: it uses a Release build, by default build/search-rel:
#   cmake -S . -B build/search-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON
#   cmake --build build/search-rel --target quillmap-find quillmap-sample-archive
# Environment: BUILD (build folder), SIZE (small, large or huge, the default), ARCHIVE (where
# the archive is generated, kept between runs; shared with search-vs-grep.sh), RUNS (timed runs
# per command, default 7; the median is shown).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/search-rel}
find_bin=$build/bin/quillmap-find
gen_bin=$build/bin/quillmap-sample-archive
size=${SIZE:-huge}
archive=${ARCHIVE:-${TMPDIR:-/tmp}/quillmap-bench-$size}
runs=${RUNS:-7}

need() { [[ -x $1 ]] || { echo "missing $1: build quillmap-find and quillmap-sample-archive (Release) first" >&2; exit 2; }; }
need "$find_bin"
for t in rg awk; do
    command -v "$t" >/dev/null || { echo "missing $t (Debian: ripgrep)" >&2; exit 2; }
done

# An archive made before the generator wrote explanation text enough (no marker) is made again.
if [[ ! -f $archive/.bench-complete ]] \
    || { [[ $size == huge ]] && ! rg -q -F --glob '*.lfd' EXPLMARK "$archive/log"; }; then
    need "$gen_bin"
    rm -rf "$archive"
    "$gen_bin" --out "$archive" --size "$size" >&2
    touch "$archive/.bench-complete"
fi

range=$archive/bench-range.tsv
mapfile -t logs < <(find "$archive/log" -type f -iname '*.log' | LC_ALL=C sort)
: > "$range"
for f in "${logs[@]}"; do
    go=$(basename "$(dirname "$f")")
    n=$(basename "$f" | tr -cd '0-9')
    printf '%s\t%d\t%s\n' "$go" "$((10#${n:-0}))" "$f" >> "$range"
done
mapfile -t lfds < <(find "$archive/log" -type f -iname '*.lfd' | LC_ALL=C sort)
bytes=$(cat "${lfds[@]}" | wc -c)
echo "archive: ${#logs[@]} listing logs, ${#lfds[@]} explanation files, $((bytes / 1024 / 1024)) MB of explanations, $(nproc) cores"

# Page-cache the files.
cat "${logs[@]}" "${lfds[@]}" > /dev/null
cat "${logs[@]}" "${lfds[@]}" > /dev/null

out_file=$(mktemp)
trap 'rm -f "$out_file"' EXIT

# pair_ms REF CMD...: runs CMD and the command in the array named REF in turn, $runs times
# (after one warm-up each); prints both medians in milliseconds and the median of the
# run-by-run ratios CMD / REF (a pair holds while a shared machine's speed drifts).
pair_ms() {
    local -n ref=$1
    shift
    local own=() other=() ratios=() i s m e
    "$@" > "$out_file" 2>&1 || true
    "${ref[@]}" > "$out_file" 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        s=$(date +%s%N)
        "$@" > "$out_file" 2>&1 || true
        m=$(date +%s%N)
        "${ref[@]}" > "$out_file" 2>&1 || true
        e=$(date +%s%N)
        own+=($(((m - s) / 1000)))
        other+=($(((e - m) / 1000)))
        ratios+=("$(awk -v a=$((m - s)) -v b=$((e - m)) 'BEGIN {printf "%.4f", a / b}')")
    done
    median() { sort -g | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)]}'; }
    echo "$(printf '%s\n' "${own[@]}" | median | awk '{printf "%.1f", $1 / 1000}')" \
         "$(printf '%s\n' "${other[@]}" | median | awk '{printf "%.1f", $1 / 1000}')" \
         "$(printf '%s\n' "${ratios[@]}" | median | awk '{printf "%.2f", $1}')"
}

qf() { "$find_bin" --range-file "$range" --count "$@"; }
# The sum of rg's per-file line counts.
rg_count() { { rg -F -c --no-filename -- "$1" "${lfds[@]}" || true; } | awk '{n += $1} END {print n + 0}'; }

nowhere=ZQXJWV
marker=EXPLMARK

printf '\n%-44s %9s %9s %9s\n' "search" "ms" "rg ms" "ratio"
for text in "$nowhere" "$marker"; do
    hits=$(qf -s -x "$text" 2>/dev/null)
    lines=$(rg_count "$text")
    [[ $hits == "$lines" ]] || echo "WARNING: $text: quillmap-find counts $hits hits, rg $lines lines" >&2
    rg_cmd=(rg -F -c -- "$text" "${lfds[@]}")
    read -r ms rms ratio < <(pair_ms rg_cmd qf -s -x "$text")
    printf '%-44s %9s %9s %9s\n' "-x $text ($hits hits, rg $lines lines)" "$ms" "$rms" "$ratio"
done
echo "(ratio: the median of run-by-run ratios quillmap-find / rg -F -c; goal for the absent text: <= 1.2)"
