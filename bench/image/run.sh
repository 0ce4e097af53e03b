#!/usr/bin/env bash
# Decoding a 4000 x 4000 GIF through liblorvagif.so against ImageMagick, one run each:
#   time ratio   = our decode / `convert FILE rgb:/dev/null`        (bar: at most 1)
#   memory ratio = our peak resident size / the 8-bit pixel buffer  (bar: at most 2)
# Usage: bench/image/run.sh [BUILD_DIR]   (default build/bench: a release build made here)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/bench}
convert=/usr/bin/convert   # the real ImageMagick; /usr/local/bin/convert may be something else
size=4000

if [[ ! -x $convert || ! -x /usr/bin/time ]]; then
  echo "needs ImageMagick ($convert) and GNU time (/usr/bin/time)" >&2
  exit 2
fi
if [[ $# -eq 0 ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVANE_GUI=OFF >/dev/null
  cmake --build "$build" --target lorvagif lorvane_platform >/dev/null
fi
bin=$build/bin
[[ -f $bin/liblorvagif.so ]] || { echo "no liblorvagif.so in $bin" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -std=c++20 -I"$root/platform/include" "$root/bench/image/decode_driver.cpp" \
  -L"$bin" -llorvane_platform -Wl,-rpath,"$bin" -o "$work/decode_driver"

gif=$work/big.gif
echo "making a ${size} x ${size} GIF of 256 colours..."
$convert -size ${size}x${size} -seed 42 plasma:fractal -colors 256 "$gif"
$convert -size 8x8 xc:red "$work/tiny.gif"
echo "file: $(stat -c %s "$gif") bytes"

now() { date +%s.%N; }
seconds() { echo "$2 - $1" | bc -l; }

# ImageMagick's decode of the same file, wall time and peak memory.
t0=$(now)
/usr/bin/time -f "%M" -o "$work/convert.rss" $convert "$gif" rgb:/dev/null
t1=$(now)
convert_s=$(seconds "$t0" "$t1")

# Ours: the driver loads LORVAGIF.DLL by name from the build's bin folder.
cd "$bin"
t0=$(now)
/usr/bin/time -f "%M" -o "$work/ours.rss" "$work/decode_driver" LORVAGIF.DLL LoadGIFImage "$gif" > "$work/ours.out"
t1=$(now)
ours_s=$(seconds "$t0" "$t1")
/usr/bin/time -f "%M" -o "$work/idle.rss" "$work/decode_driver" LORVAGIF.DLL LoadGIFImage "$work/tiny.gif" >/dev/null
cat "$work/ours.out"

buffer_kb=$(( size * size / 1024 ))
ours_kb=$(cat "$work/ours.rss")
idle_kb=$(cat "$work/idle.rss")
convert_kb=$(cat "$work/convert.rss")
printf 'convert rgb:/dev/null   %6.3f s  peak %7d KiB\n' "$convert_s" "$convert_kb"
printf 'liblorvagif (process)   %6.3f s  peak %7d KiB  (same driver on an 8x8 GIF: %d KiB)\n' \
  "$ours_s" "$ours_kb" "$idle_kb"
printf '8-bit pixel buffer                      %7d KiB\n' "$buffer_kb"
printf 'time ratio   ours/convert        %.3f  (bar <= 1)\n' "$(echo "$ours_s / $convert_s" | bc -l)"
printf 'memory ratio peak/pixel buffer   %.3f  (bar <= 2)\n' "$(echo "$ours_kb / $buffer_kb" | bc -l)"
printf 'memory ratio (peak - idle)/buffer %.3f\n' "$(echo "($ours_kb - $idle_kb) / $buffer_kb" | bc -l)"
