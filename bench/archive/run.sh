#!/usr/bin/env bash
# Speed of the archive library against the peer tools. Prints one ratio per bar:
#   listing a ZIP of 100 000 members          ours / `unzip -Z -1`   (bar: at most 2)
#   listing a 1 GiB ZIP of four large members ours / `unzip -Z -1`   (bar: at most 2)
#   expanding a 64 MiB SZDD file              msexpand / ours        (bar: at least 100)
# msexpand needs about two minutes for 64 MiB, and mscompress as long to make such a file,
# so msexpand is timed on a 4 MiB file that mscompress made and its time is scaled by 16;
# our 64 MiB input is written by the driver's own encoder. Our expansion of the 4 MiB
# file is checked byte for byte against msexpand's first.
# Usage: bench/archive/run.sh [BIN_DIR]   (BIN_DIR holds liblorvazip.so; default build/release/bin)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$root/build/release/bin}
lib=$bin/liblorvazip.so
[[ -f $lib ]] || { echo "no $lib; build first (e.g. cmake --build build/release)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
driver=$work/archive_bench
c++ -std=c++20 -O2 -I "$root/archivelib/include" -o "$driver" "$root/bench/archive/archive_bench.cpp" -ldl

# Best wall time of three runs, in seconds.
best() {
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    t=$(( end - start ))
    if [[ -z $best || $t -lt $best ]]; then best=$t; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "== ZIP of 100 000 members"
mkdir "$work/many"
(cd "$work/many" && seq -f 'member-%06g.txt' 1 100000 | xargs touch)
(cd "$work" && zip -q -r -0 many.zip many && rm -rf many)
ours=$(best "$driver" "$lib" list "$work/many.zip")
theirs=$(best unzip -Z -1 "$work/many.zip")
echo "ours ${ours}s  unzip -Z -1 ${theirs}s  ratio $(ratio "$ours" "$theirs") (bar <= 2)"

echo "== 1 GiB ZIP of four members"
mkdir "$work/big"
for i in 1 2 3 4; do head -c 268435456 /dev/urandom > "$work/big/part$i.bin"; done
(cd "$work" && zip -q -r -0 big.zip big && rm -rf big)
sync
ours=$(best "$driver" "$lib" list "$work/big.zip")
theirs=$(best unzip -Z -1 "$work/big.zip")
echo "ours ${ours}s  unzip -Z -1 ${theirs}s  ratio $(ratio "$ours" "$theirs") (bar <= 2)"
rm -f "$work/big.zip"

echo "== SZDD expansion"
export LORVANE_WINDIR=$work/windows
mkdir -p "$LORVANE_WINDIR" "$work/out"
printf '[Lorvane]\nTemporaryDir=%s\n' "$work/out" > "$LORVANE_WINDIR/QUENTARO.INI"
seq 1 10000000 > "$work/numbers.txt"
head -c 4194304 "$work/numbers.txt" > "$work/small.txt"
(cd "$work" && mscompress small.txt)
start=$(date +%s%N); msexpand < "$work/small.txt_" > "$work/small.ref"; end=$(date +%s%N)
msexpand_small=$(awk -v ns=$(( end - start )) 'BEGIN { printf "%.4f", ns / 1e9 }')
"$driver" "$lib" expand "$work/small.txt_" > /dev/null
cmp "$work/small.ref" "$work/out/small.txt_" && echo "4 MiB expansion equals msexpand's"
head -c 67108864 "$work/numbers.txt" > "$work/large.txt"
"$driver" - szdd-encode "$work/large.txt" "$work/large.sz_"
ours=$(best "$driver" "$lib" expand "$work/large.sz_")
cmp "$work/large.txt" "$work/out/large.sz_" && echo "64 MiB expansion equals its original"
scaled=$(awk -v t="$msexpand_small" 'BEGIN { printf "%.2f", t * 16 }')
echo "ours ${ours}s for 64 MiB  msexpand ${msexpand_small}s for 4 MiB, x16 = ${scaled}s  ratio $(ratio "$scaled" "$ours") (bar >= 100)"
