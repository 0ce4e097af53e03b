#!/usr/bin/env bash
# Document loading and dumping against peer tools. Prints ratios; lower is better unless
# the line says otherwise. Usage: bench/core/run.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
corpus=${LORVANE_BENCH_DIR:-/tmp/lorvane-bench}
mkdir -p "$corpus"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target load_bench >/dev/null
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

cat "$text" "$rand" > /dev/null  # warm cache

wc_time=$(timeit wc -l "$text")
load_line=$("$build/bin/load_bench" ascii "$text")
load_time=$(sed -E 's/.*seconds=([0-9.]+).*/\1/' <<<"$load_line")
lines=$(sed -E 's/.*lines=([0-9]+).*/\1/' <<<"$load_line")
peak=$(sed -E 's/.*peak_kib=([0-9]+).*/\1/' <<<"$load_line")
printf 'open 1 GiB text (Ascii): %.3fs, wc -l %.3fs, ratio %.2f (bar <= 3)\n' "$load_time" "$wc_time" "$(echo "$load_time / $wc_time" | bc -l)"
printf 'memory for %d lines: peak %d KiB = %.2f bytes/line beyond 64 MiB (bar <= 16)\n' "$lines" "$peak" \
  "$(echo "($peak - 65536) * 1024 / $lines" | bc -l)"

for f in "$rand" "$text"; do
  hex_line=$("$build/bin/load_bench" hex "$f")
  printf 'open %s in Hex: %s\n' "$(basename "$f")" "$hex_line"
done

if [ -x "$build/bin/lorvane" ]; then
  xxd_time=$(timeit xxd "$rand")
  dump_time=$(timeit "$build/bin/lorvane" --dump hex "$rand")
  printf 'dump hex 256 MiB: lorvane %.3fs, xxd %.3fs, speed-up %.2f (bar >= 4)\n' "$dump_time" "$xxd_time" \
    "$(echo "$xxd_time / $dump_time" | bc -l)"
else
  echo "dump hex: lorvane not built in $build"
fi
