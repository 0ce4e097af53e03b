#!/usr/bin/env bash
# Compare All Views against cmp on two 1 GiB text files, warm cache, one run each.
# Prints ratios (lower is better). Usage: bench/compare/run.sh [build-dir]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" compare_bench lorvane

a="$corpus/compare-a-1g.txt"
same="$corpus/compare-same-1g.txt"
last="$corpus/compare-last-1g.txt"
# Lines of base64 (76 characters and a line feed).
[ -f "$a" ] || head -c $((768 << 20)) /dev/urandom | base64 > "$a"
[ -f "$same" ] || cp "$a" "$same"
if [ ! -f "$last" ]; then
  # The same file with its last line changed (one byte before the final line feed).
  cp "$a" "$last"
  size=$(stat -c %s "$last")
  printf 'Z' | dd of="$last" bs=1 seek=$((size - 2)) conv=notrunc status=none
fi

now() { date +%s.%N; }
timeit() { local s e; s=$(now); "$@" >/dev/null || true; e=$(now); echo "$e - $s" | bc -l; }
field() { sed -E "s/.*$1=([^ ]+).*/\\1/" <<<"$2"; }

cat "$a" "$same" "$last" > /dev/null  # warm cache

for case in same last; do
  other=$same
  [ "$case" = last ] && other=$last
  cmp_time=$(timeit cmp "$a" "$other")
  line=$("$build/bin/compare_bench" ascii "$a" "$other")
  compare_time=$(field compare_seconds "$line")
  title="Two identical 1 GiB text files"
  [ "$case" = last ] && title="Two 1 GiB text files differing only in the last line"
  printf '%s, Ascii: compare %.3fs, cmp %.3fs, ratio %.2f (bar <= 1.5); longest time without a Cancel check %sms (bar <= 100) [%s]\n' \
    "$title" "$compare_time" "$cmp_time" "$(echo "$compare_time / $cmp_time" | bc -l)" \
    "$(field max_poll_gap_ms "$line")" "$line"
  if [ "$case" = last ]; then
    lines=$(field lines "$line")
    [ "$(field line "$line")" = "$lines" ] && [ "$(field other_line "$line")" = "$lines" ] &&
      echo "  stopped on the last line ($lines) in both windows" ||
      echo "  DID NOT stop on the last line in both windows"
  fi
done

# The command-line form loads both files first, so it is timed as a whole for reference.
cli_time=$(timeit "$build/bin/lorvane" --compare-lines --mode ascii "$a" "$same")
printf 'lorvane --compare-lines on the identical pair, loading included: %.3fs (no bar)\n' "$cli_time"
