#!/bin/sh
# Repaint and mode-switch timings of the viewer on a 1 GiB file, drawn offscreen.
#   bench/viewer_ui/run.sh [BUILD_DIR] [FILE]
# Builds lorvane_bench_viewer_ui (Release) in BUILD_DIR, makes FILE (1 GiB of text lines)
# when it does not exist, and prints the median and worst time of each action; the bar is
# 16 ms for End, Home, PageDown and a thumb drag, and a mode switch no slower than opening.
# Then the time of each View-menu mode change on a small file (bar: 50 ms) and on FILE,
# beside what indexing FILE alone costs in each mode.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench-viewer-ui}
file=${2:-/tmp/lorvane-bench-1g.txt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target lorvane_bench_viewer_ui lorvane_bench_mode_change >/dev/null

if [ ! -f "$file" ]; then
  echo "making $file"
  # Lines of 20...90 characters, numbered, until 1 GiB.
  awk 'BEGIN { srand(11); s = "the quick brown fox jumps over the lazy dog 0123456789 ";
               s = s s; n = 0; total = 0;
               while (total < 1073741824) { n++; len = 20 + int(rand() * 70);
                 line = sprintf("%09d %s", n, substr(s, 1, len - 10));
                 print line; total += length(line) + 1 } }' | head -c 1073741824 > "$file"
fi
ls -l "$file"

start=$(date +%s.%N)
wc -l "$file" >/dev/null
end=$(date +%s.%N)
echo "peer: wc -l   $(echo "($end - $start) * 1000" | bc -l | cut -c1-8) ms"

QT_QPA_PLATFORM=offscreen "$build/bin/lorvane_bench_viewer_ui" "$file" "$work/QUENTARO.INI" 2>&1 |
  grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints

head -c 198 "$file" > "$work/small.txt"
QT_QPA_PLATFORM=offscreen "$build/bin/lorvane_bench_mode_change" "$work/small.txt" "$file" "$work/QUENTARO.INI" 2>&1 |
  grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints
