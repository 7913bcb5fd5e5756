#!/usr/bin/env bash
# Peak memory of quillmap-find over a listing log that is one line of hundreds of megabytes
# without a line end (after one ordinary item), next to its peak over an empty log: the search
# reads through one fixed block, so the two should differ by little whatever the line's size.
#
# Builds nothing: it uses a Release build, by default build/search-rel (see search-vs-grep.sh).
# Environment: BUILD (build folder), MB (the line's size in megabytes, default 300).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build/search-rel}
find_bin=$build/bin/quillmap-find
mb=${MB:-300}
[[ -x $find_bin ]] || { echo "missing $find_bin: build quillmap-find (Release) first" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "missing /usr/bin/time (GNU time)" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
long=$dir/LONG.LOG
printf '   1  XYZ00000 97/01/23    1000    1 B NORMAL.LZH\r\n   2  XYZ00000 97/01/23    1000    1 B ' > "$long"
head -c "$((mb * 1024 * 1024))" /dev/zero | tr '\0' 'A' >> "$long"
: > "$dir/EMPTY.LOG"

peak_kb() { /usr/bin/time -f '%M' "$find_bin" --count --log "$1:F:1" 2>&1 >/dev/null | tail -1; }
echo "hits over the long log: $("$find_bin" --count --log "$long:F:1") (the item before the long line)"
echo "peak memory, empty log:           $(peak_kb "$dir/EMPTY.LOG") KB"
echo "peak memory, ${mb} MB line:        $(peak_kb "$long") KB"
