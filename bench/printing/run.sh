#!/usr/bin/env bash
# Printing 100 000 lines to PDF against CUPS's own text-to-PDF filter (texttopdf of
# cups-filters, run standalone on the same file), warm cache, best of three. Prints the
# ratio (lower is better; bar <= 1), plus how live the cancel dialog stays.
# Usage: bench/printing/run.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
texttopdf=/usr/lib/cups/filter/texttopdf
[ -x "$texttopdf" ] || { echo "texttopdf of cups-filters is missing (scripts/bootstrap.sh)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target lorvane print_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text="$work/lines.txt"
# 100 000 lines of 20 to 90 printable characters.
head -c 6000000 /dev/urandom | base64 -w 0 | fold -w 97 | head -n 100000 |
  awk '{ print substr($0, 1, 20 + NR % 71) }' > "$text"
mkdir -p "$work/windir"
printf '[windows]\ndevice=PDF File,PDF,%s\n' "$work/out.pdf" > "$work/windir/WIN.INI"
export LORVANE_WINDIR="$work/windir" CUPS_SERVER="$work/no-scheduler.sock" QT_QPA_PLATFORM=offscreen

now() { date +%s.%N; }
best() {  # best of three runs of "$@", in seconds
  local b="" s e t
  for _ in 1 2 3; do
    rm -f "$work"/out*.pdf
    s=$(now); "$@" >/dev/null 2>&1; e=$(now)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}
cat "$text" >/dev/null
ours=$(best "$build/bin/lorvane" --print "$text")
peer=$(best sh -c "$texttopdf 1 bench lines 1 '' '$text' > '$work/peer.pdf'")
printf 'Printing 100 000 lines to PDF: lorvane --print %.3fs, texttopdf %.3fs, ratio %.2f (bar <= 1)\n' \
  "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)"
echo "Cancel dialog while printing: $("$build/bin/print_bench" "$text" "$work/bench.pdf")"
