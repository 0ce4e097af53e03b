#!/usr/bin/env bash
# Saving a one-byte hex edit of a 6 GiB file against dd writing the same byte in place and
# syncing (conv=notrunc,fsync). Best of five each; prints the ratio (lower is better).
# The file is sparse unless LORVANE_BENCH_REAL=1, which fills it with real bytes.
# Usage: bench/hexsave/run.sh [build-dir]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" hexsave_bench

size=$((6 << 30))
if [ "${LORVANE_BENCH_REAL:-0}" = 1 ]; then
  file="$corpus/hexsave-6g-real.bin"
  [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" = "$size" ] || head -c "$size" /dev/urandom > "$file"
  kind="real"
else
  file="$corpus/hexsave-6g-sparse.bin"
  rm -f "$file"
  # Some data at the start and around the edited byte, holes elsewhere.
  head -c $((1 << 20)) /dev/urandom | dd of="$file" conv=notrunc status=none
  head -c $((1 << 20)) /dev/urandom | dd of="$file" bs=1M seek=3072 conv=notrunc status=none
  truncate -s "$size" "$file"
  kind="sparse"
fi
offset=$((size / 2 + 12345))
sync

now() { date +%s.%N; }
min() { printf '%s\n' "$@" | sort -g | head -1; }
byte_at() { od -An -tx1 -j "$offset" -N1 "$file" | tr -d ' \n' | tr a-f A-F; }
field() { sed -E "s/.*$1=([0-9.]+).*/\\1/" <<<"$2"; }
blocks_before=$(stat -c %b "$file")
inode_before=$(stat -c %i "$file")

save_times=()
run_times=()
dd_times=()
for round in 1 2 3 4 5; do
  s=$(now)
  line=$("$build/bin/hexsave_bench" "$file" "$offset" A5)
  e=$(now)
  [ "$(byte_at)" = A5 ] || { echo "the save did not write the byte: $line" >&2; exit 1; }
  save_times+=("$(field save_seconds "$line")")
  run_times+=("$(echo "$e - $s" | bc -l)")
  s=$(now)
  printf '\x5A' | dd of="$file" bs=1 seek="$offset" count=1 conv=notrunc,fsync status=none
  e=$(now)
  [ "$(byte_at)" = 5A ] || { echo "dd did not write the byte" >&2; exit 1; }
  dd_times+=("$(echo "$e - $s" | bc -l)")
done
save_time=$(min "${save_times[@]}")
run_time=$(min "${run_times[@]}")
dd_time=$(min "${dd_times[@]}")
# dd's time includes starting a process; the whole bench run (start, load in Hex, edit,
# save) is the like-for-like figure, the save alone the one a user waits for.
printf 'Save a one-byte hex edit of 6 GiB (%s), in place: save best %.4fs (%s); whole run best %.4fs; dd conv=notrunc,fsync best %.4fs (%s); ratio save/dd %.2f, run/dd %.2f (bar: save well under a second) [%s]\n' \
  "$kind" "$save_time" "${save_times[*]}" "$run_time" "$dd_time" "${dd_times[*]}" \
  "$(echo "$save_time / $dd_time" | bc -l)" "$(echo "$run_time / $dd_time" | bc -l)" "$line"
printf 'Size %s (expect %s), inode %s (was %s), blocks %s (were %s)\n' \
  "$(stat -c %s "$file")" "$size" "$(stat -c %i "$file")" "$inode_before" "$(stat -c %b "$file")" "$blocks_before"
[ "$kind" = sparse ] && rm -f "$file"
exit 0
