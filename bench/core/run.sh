#!/usr/bin/env bash
# Document loading and dumping against peer tools. Prints ratios; lower is better unless
# the line says otherwise. Usage: bench/core/run.sh [build-dir]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" load_bench
[ -n "$(ninja -C "$build" -t targets all 2>/dev/null | grep "^lorvane_bench_viewer_ui:")" ] && cmake --build "$build" --target lorvane_bench_viewer_ui >/dev/null
targets=$(ninja -C "$build" -t targets all 2>/dev/null | grep -c '^lorvane:' || true)
[ "$targets" -gt 0 ] && cmake --build "$build" --target lorvane >/dev/null

text="$corpus/text-1g.txt"
rand="$corpus/random-256m.bin"
if [ ! -f "$text" ]; then
  # Source-like text: lines of varied length, some tabs, LF ends.
  python3 - "$text" <<'PY'
import random, sys
random.seed(1)
words = [w.encode() for w in "the quick brown fox jumps over lazy dog int return void static const if else for while".split()]
lines = []
for _ in range(40000):
    n = random.randint(0, 14)
    lead = b"\t" * random.randint(0, 3)
    lines.append(lead + b" ".join(random.choice(words) for _ in range(n)) + b"\n")
block = b"".join(lines)
with open(sys.argv[1], "wb") as f:
    written = 0
    while written < (1 << 30):
        f.write(block)
        written += len(block)
PY
fi
[ -f "$rand" ] || head -c $((256 << 20)) /dev/urandom > "$rand"

now() { date +%s.%N; }
timeit() { local s e; s=$(now); "$@" >/dev/null; e=$(now); echo "$e - $s" | bc -l; }
field() { sed -E "s/.*$1=([0-9.]+).*/\1/" <<<"$2"; }
ratio() { echo "$1 / $2" | bc -l; }
empty="$corpus/empty"
: > "$empty"
# The process's own peak with nothing loaded: the memory figures count what a file adds.
base_peak=$(field peak_kib "$("$build/bin/load_bench" ascii "$empty")")
one_core="taskset -c 0"

cat "$text" "$rand" > /dev/null  # warm cache

# Opening in Ascii, on all cores and pinned to one, against wc -l.
open_text() {
  local file=$1 label=$2
  local wc_time load_line load_time lines peak wc1 load1
  wc_time=$(timeit wc -l "$file")
  load_line=$("$build/bin/load_bench" ascii "$file")
  load_time=$(field seconds "$load_line")
  lines=$(field lines "$load_line")
  peak=$(field peak_kib "$load_line")
  wc1=$(timeit $one_core wc -l "$file")
  load1=$(field seconds "$($one_core "$build/bin/load_bench" ascii "$file")")
  printf 'open %s (Ascii): %.3fs, wc -l %.3fs, ratio %.2f (bar <= 1)\n' "$label" "$load_time" "$wc_time" "$(ratio "$load_time" "$wc_time")"
  printf 'open %s (Ascii) on one core: %.3fs, wc -l %.3fs, ratio %.2f (bar <= 2)\n' "$label" "$load1" "$wc1" "$(ratio "$load1" "$wc1")"
  printf 'index memory for %d lines of %s: peak %d KiB over an empty file'"'"'s %d KiB = %.2f bytes/line (bar <= 1.5)\n' \
    "$lines" "$label" "$peak" "$base_peak" "$(echo "($peak - $base_peak) * 1024 / $lines" | bc -l)"
}
open_text "$text" "1 GiB text"

# The viewer's own open, which indexes all but the first stretch in the background: the
# whole index against wc -l, on all cores and pinned to one (warm cache).
background_text() {
  local file=$1 label=$2 wc_time whole wc1 whole1
  cat "$file" > /dev/null
  wc_time=$(timeit wc -l "$file")
  whole=$(field whole_seconds "$("$build/bin/load_bench" background "$file")")
  wc1=$(timeit $one_core wc -l "$file")
  whole1=$(field whole_seconds "$($one_core "$build/bin/load_bench" background "$file")")
  printf 'background index of %s: %.3fs, wc -l %.3fs, ratio %.2f (bar <= 1)\n' "$label" "$whole" "$wc_time" "$(ratio "$whole" "$wc_time")"
  printf 'background index of %s on one core: %.3fs, wc -l %.3fs, ratio %.2f (bar <= 2)\n' "$label" "$whole1" "$wc1" "$(ratio "$whole1" "$wc1")"
}
# The first screen with the file dropped from the page cache first, against less showing
# its first screen in a pseudo-terminal under the same condition.
first_screen() {
  local file=$1 label=$2 mine theirs
  mine=$(field first_screen_seconds "$("$build/bin/load_bench" cold "$file")")
  theirs=$(python3 "$root/bench/core/less_first_screen.py" "$file")
  printf 'first screen of %s, cold cache: %.1f ms, less %.1f ms, ratio %.2f (bar: 50 ms)\n' "$label" \
    "$(echo "$mine * 1000" | bc -l)" "$(echo "$theirs * 1000" | bc -l)" "$(ratio "$mine" "$theirs")"
}
background_text "$text" "1 GiB text"
first_screen "$text" "1 GiB text"
cat "$text" > /dev/null

back=$("$build/bin/load_bench" ascii "$text" --back-from-hex | tail -1)
printf 'back from Hex to Ascii on 1 GiB: %.3f ms (bar < 20 ms); to Hex %.3f ms\n' \
  "$(echo "$(field back_seconds "$back") * 1000" | bc -l)" "$(echo "$(field to_hex_seconds "$back") * 1000" | bc -l)"

for f in "$rand" "$text"; do
  hex_line=$("$build/bin/load_bench" hex "$f")
  printf 'open %s in Hex: %s\n' "$(basename "$f")" "$hex_line"
done

if [ -x "$build/bin/lorvane" ]; then
  xxd_time=$(timeit xxd "$rand")
  dump_time=$(timeit "$build/bin/lorvane" --dump hex "$rand")
  printf 'dump hex 256 MiB: lorvane %.3fs, xxd %.3fs, speed-up %.2f (bar >= 8)\n' "$dump_time" "$xxd_time" \
    "$(ratio "$xxd_time" "$dump_time")"
  expand_time=$(timeit expand "$text")
  dump_time=$(timeit "$build/bin/lorvane" --dump ascii "$text")
  printf 'dump ascii 1 GiB: lorvane %.3fs, expand %.3fs, ratio %.2f (bar <= 0.5)\n' "$dump_time" "$expand_time" \
    "$(ratio "$dump_time" "$expand_time")"
else
  echo "dump: lorvane not built in $build"
fi

# A 6 GiB log written out in full (no holes): open it in Ascii and Hex. Skipped with
# LORVANE_BENCH_SKIP_6G=1; removed afterwards unless LORVANE_BENCH_KEEP=1.
if [ "${LORVANE_BENCH_SKIP_6G:-0}" != 1 ]; then
  big="$corpus/log-6g.txt"
  if [ ! -f "$big" ]; then
    for _ in 1 2 3 4 5 6; do cat "$text"; done > "$big"
    # Written out before timing: the disk busy with 6 GiB of fresh pages slows whatever runs.
    sync "$big"
  fi
  open_text "$big" "6 GiB log"
  first_screen "$big" "6 GiB log"
  hex_line=$("$build/bin/load_bench" hex "$big")
  printf 'open 6 GiB log in Hex: %.3f ms (bar < 20 ms)\n' "$(echo "$(field seconds "$hex_line") * 1000" | bc -l)"
  if [ -x "$build/bin/lorvane_bench_viewer_ui" ]; then
    work=$(mktemp -d)
    QT_QPA_PLATFORM=offscreen "$build/bin/lorvane_bench_viewer_ui" "$big" "$work/QUENTARO.INI" 2>&1 |
      grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints | sed 's/^/6 GiB log: /'
    rm -rf "$work"
  fi
  [ "${LORVANE_BENCH_KEEP:-0}" = 1 ] || rm -f "$big"
fi
