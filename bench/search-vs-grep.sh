#!/usr/bin/env bash
# Times quillmap-find against wc -l, grep and ripgrep over a sample archive (by default the huge
# one: 1,464 listing logs, 5.7 million lines, 341 MiB), all on the same page-cached listing logs
# in one run, and prints the ratios.
#
# Builds nothing: it uses a Release build, by default build/search-rel:
#   cmake -S . -B build/search-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON
#   cmake --build build/search-rel --target quillmap-find quillmap-sample-archive
# Environment: BUILD (build folder), SIZE (the sample archive's size: small, large or huge, the
# default), ARCHIVE (where the archive is generated, kept between runs), RUNS (timed runs per
# command, default 15; the median is shown).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/search-rel}
find_bin=$build/bin/quillmap-find
gen_bin=$build/bin/quillmap-sample-archive
size=${SIZE:-huge}
archive=${ARCHIVE:-${TMPDIR:-/tmp}/quillmap-bench-$size}
runs=${RUNS:-15}

need() { [[ -x $1 ]] || { echo "missing $1: build quillmap-find and quillmap-sample-archive (Release) first" >&2; exit 2; }; }
need "$find_bin"
for t in grep rg wc awk; do
    command -v "$t" >/dev/null || { echo "missing $t" >&2; exit 2; }
done

if [[ ! -f $archive/.bench-complete ]]; then
    need "$gen_bin"
    rm -rf "$archive"
    "$gen_bin" --out "$archive" --size "$size" >&2
    touch "$archive/.bench-complete"
fi

# The range: every listing log, its forum from the folder, its library number from the name.
range=$archive/bench-range.tsv
mapfile -t logs < <(find "$archive/log" -type f -iname '*.log' | LC_ALL=C sort)
: > "$range"
for f in "${logs[@]}"; do
    go=$(basename "$(dirname "$f")")
    n=$(basename "$f" | tr -cd '0-9')
    printf '%s\t%d\t%s\n' "$go" "$((10#${n:-0}))" "$f" >> "$range"
done
lines=$(cat "${logs[@]}" | wc -l)
bytes=$(cat "${logs[@]}" | wc -c)
echo "archive: ${#logs[@]} listing logs, $lines lines, $((bytes / 1024 / 1024)) MB, $(nproc) cores"

# Page-cache the files.
cat "${logs[@]}" > /dev/null
cat "${logs[@]}" > /dev/null

# median_ms CMD...: runs the command $runs times (after one warm-up) and prints the median
# wall time in milliseconds. Output goes to a file, not /dev/null: GNU grep stops at the first
# match when it sees its output is /dev/null.
out_file=$(mktemp)
trap 'rm -f "$out_file"' EXIT
median_ms() {
    local times=() i s e
    "$@" > "$out_file" 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        s=$(date +%s%N)
        "$@" > "$out_file" 2>&1 || true
        e=$(date +%s%N)
        times+=($(((e - s) / 1000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)] / 1000}'
}

qf() { "$find_bin" --range-file "$range" --count "$@"; }

# Rare enough that no search stops at the 10000 hits: every one reads the whole archive, as
# grep and rg do.
literal=SHOGI12
nowhere=ZQXJWV
blind=shogi12
regex='SHOGI12[0-9]*\.(LZH|ZIP)'

wc_ms=$(median_ms wc -l "${logs[@]}")
empty_log=$(mktemp)
start_ms=$(median_ms "$find_bin" --count --log "$empty_log:F:1")
rm -f "$empty_log"
echo "wc -l: $wc_ms ms; quillmap-find start-up alone (one empty log): $start_ms ms"
printf '\n%-40s %9s %9s %9s\n' "search" "ms" "/ wc -l" "/ other"
echo "(/ other: the median of run-by-run ratios, each quillmap-find run paired with one of the other)"

# pair_ms REF CMD...: runs CMD and the command in the array named REF in turn, $runs times
# (after one warm-up each), and prints CMD's median wall time in milliseconds and the median of
# the run-by-run ratios CMD / REF. Taken in pairs, the ratio holds while the machine's speed
# drifts (other work on a shared machine moves single medians more than it moves a pair).
pair_ms() {
    local -n ref=$1
    shift
    local own=() ratios=() i s m e
    "$@" > "$out_file" 2>&1 || true
    "${ref[@]}" > "$out_file" 2>&1 || true
    for ((i = 0; i < runs; i++)); do
        s=$(date +%s%N)
        "$@" > "$out_file" 2>&1 || true
        m=$(date +%s%N)
        "${ref[@]}" > "$out_file" 2>&1 || true
        e=$(date +%s%N)
        own+=($(((m - s) / 1000)))
        ratios+=("$(awk -v a=$((m - s)) -v b=$((e - m)) 'BEGIN {printf "%.4f", a / b}')")
    done
    local own_ms ratio
    own_ms=$(printf '%s\n' "${own[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.1f", a[int((NR + 1) / 2)] / 1000}')
    ratio=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{a[NR] = $1} END {printf "%.2f", a[int((NR + 1) / 2)]}')
    echo "$own_ms $ratio"
}

# row LABEL REF CMD...: one line of the table; REF names an array holding the command CMD is
# compared with (run in turn with it), or is empty.
row() {
    local label=$1 ref=$2
    shift 2
    local ms ratio=""
    if [[ -n $ref ]]; then
        read -r ms ratio < <(pair_ms "$ref" "$@")
    else
        ms=$(median_ms "$@")
    fi
    awk -v l="$label" -v m="$ms" -v w="$wc_ms" -v o="$ratio" \
        'BEGIN {printf "%-40s %9.1f %9.2f %9s\n", l, m, m / w, o}'
}

section() {
    echo
    echo "-- $1 (matching lines: $2)"
}

wc_cmd=(wc -l "${logs[@]}")

# compare TITLE TEXT "GREP AND RG FLAGS" QUILLMAP-FIND FLAGS...: one search against grep,
# rg and rg -j1 with the same flags, and on one thread against grep and rg -j1.
compare() {
    local title=$1 text=$2 flags=$3
    shift 3
    local rg_flags=${flags/-E/} matching
    # shellcheck disable=SC2086 # the flags are words
    matching=$(cat "${logs[@]}" | grep $flags -c -- "$text" || true)
    section "$title: $text" "$matching"
    # shellcheck disable=SC2206
    grep_cmd=(grep $flags -c -- "$text" "${logs[@]}")
    # shellcheck disable=SC2206
    rg_cmd=(rg $rg_flags -c -- "$text" "${logs[@]}")
    # shellcheck disable=SC2206
    rg1_cmd=(rg -j1 $rg_flags -c -- "$text" "${logs[@]}")
    row "grep $flags -c" "" "${grep_cmd[@]}"
    row "rg ${rg_flags:+$rg_flags }-c" "" "${rg_cmd[@]}"
    row "rg -j1 ${rg_flags:+$rg_flags }-c" "" "${rg1_cmd[@]}"
    row "quillmap-find${*:+ $*} (vs rg)" rg_cmd qf "$@" -n "$text"
    row "quillmap-find${*:+ $*} (vs rg -j1)" rg1_cmd qf "$@" -n "$text"
    row "quillmap-find${*:+ $*} (vs grep)" grep_cmd qf "$@" -n "$text"
    row "quillmap-find${*:+ $*} --threads 1 (vs grep)" grep_cmd qf "$@" -n "$text" --threads 1
    row "  (same, vs rg -j1)" rg1_cmd qf "$@" -n "$text" --threads 1
}

compare "literal in ~0.1% of lines" "$literal" "-F" -s
compare "literal found nowhere" "$nowhere" "-F" -s
compare "case-blind literal" "$blind" "-i -F"
compare "regular expression" "$regex" "-E" -e

section "match everything, stopped at 10000 hits" "$lines"
row "quillmap-find (vs wc -l)" wc_cmd qf
row "quillmap-find --threads 1 (vs wc -l)" wc_cmd qf --threads 1

section "date only, reads and parses every line (none pass)" "-"
row "awk date column" "" awk '$3 >= "49/01/01" && $3 <= "50/12/31" {n++} END {print n + 0}' "${logs[@]}"
row "quillmap-find -d 2049/01/01 (vs wc -l)" wc_cmd qf -d 2049/01/01
row "quillmap-find ... --threads 1 (vs wc -l)" wc_cmd qf -d 2049/01/01 --threads 1

echo
echo "hits: literal $(qf -s -n "$literal"), case-blind $(qf -n "$blind"), regex $(qf -e -n "$regex")," \
     "everything $(qf 2>/dev/null), date $(qf -d 2049/01/01)"
