#!/usr/bin/env bash
# In-file search and hex save against peer tools, warm cache, one run each. Prints ratios
# (lower is better). Usage: bench/search/run.sh [build-dir]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" search_bench

text="$corpus/search-text-1g.txt"
rand="$corpus/search-random-256m.bin"
# Text lines of base64 (76 characters and a line feed): no "-" ever occurs in them.
[ -f "$text" ] || head -c $((768 << 20)) /dev/urandom | base64 > "$text"
[ -f "$rand" ] || head -c $((256 << 20)) /dev/urandom > "$rand"
absent_text="lorvane-absent"

# A 4-byte pattern the random file does not hold.
for candidate in 'DE AD BE EF' 'CA FE BA BE' '0B AD F0 0D' 'FE ED FA CE' '12 34 56 78'; do
  escaped=$(sed -E 's/([0-9A-F]{2}) ?/\\x\1/g' <<<"$candidate")
  if [ "$(LC_ALL=C grep -c -a -P "$escaped" "$rand" || true)" = 0 ]; then
    pattern=$candidate
    break
  fi
done
: "${pattern:?no absent 4-byte pattern found}"

now() { date +%s.%N; }
timeit() { local s e; s=$(now); "$@" >/dev/null || true; e=$(now); echo "$e - $s" | bc -l; }
field() { sed -E "s/.*$1=([0-9.]+).*/\\1/" <<<"$2"; }

cat "$text" "$rand" > /dev/null  # warm cache

grep_time=$(LC_ALL=C timeit grep -c "$absent_text" "$text")
line=$("$build/bin/search_bench" ascii "$text" "$absent_text")
search_time=$(field search_seconds "$line")
printf 'Ascii search of 1 GiB for an absent text: %.3fs (load %.3fs), grep -c %.3fs, ratio %.2f (bar <= 3) [%s]\n' \
  "$search_time" "$(field load_seconds "$line")" "$grep_time" "$(echo "$search_time / $grep_time" | bc -l)" "$line"

grep_time=$(LC_ALL=C timeit grep -c -i "$absent_text" "$text")
line=$("$build/bin/search_bench" nocase "$text" "$absent_text")
search_time=$(field search_seconds "$line")
printf 'Ascii search of 1 GiB, no case, for an absent text: %.3fs, grep -c -i %.3fs, ratio %.2f (no bar) [%s]\n' \
  "$search_time" "$grep_time" "$(echo "$search_time / $grep_time" | bc -l)" "$line"

# Expressions, matched within each line: one with a literal lead, one without.
for expression in 'lorvane-[0-9]+absent' '^abc.*xyz-$'; do
  grep_time=$(LC_ALL=C timeit grep -c -E "$expression" "$text")
  line=$("$build/bin/search_bench" regex "$text" "$expression")
  search_time=$(field search_seconds "$line")
  printf 'Ascii search of 1 GiB for the absent expression %s: %.3fs, grep -c -E %.3fs, ratio %.2f (no bar) [%s]\n' \
    "$expression" "$search_time" "$grep_time" "$(echo "$search_time / $grep_time" | bc -l)" "$line"
done

grep_time=$(LC_ALL=C timeit grep -c -a -P "$escaped" "$rand")
line=$("$build/bin/search_bench" hex "$rand" "$pattern")
search_time=$(field search_seconds "$line")
printf 'Hex search of 256 MiB for absent "%s": %.3fs, grep -c -P %.3fs, ratio %.2f (bar <= 3) [%s]\n' \
  "$pattern" "$search_time" "$grep_time" "$(echo "$search_time / $grep_time" | bc -l)" "$line"

saved="$corpus/search-saved.bin"
copied="$corpus/search-copied.bin"
# Writing 256 MiB on a shared machine meets write-back stalls now and then, so each side
# takes the best of three; each write starts with no dirty pages left by the other.
min() { printf '%s\n' "$@" | sort -g | head -1; }
cp_times=()
save_times=()
for round in 1 2 3; do
  rm -f "$saved" "$copied"
  sync
  cp_times+=("$(timeit cp "$rand" "$copied")")
  sync
  line=$("$build/bin/search_bench" save "$rand" "$saved")
  save_times+=("$(field save_seconds "$line")")
done
cp_time=$(min "${cp_times[@]}")
save_time=$(min "${save_times[@]}")
differing=$( (cmp -l "$rand" "$saved" || true) | wc -l)
printf 'Save 256 MiB after one edit: best %.3fs (%s), cp best %.3fs (%s), ratio %.2f (bar <= 3); bytes differing: %s (expect <= 1)\n' \
  "$save_time" "${save_times[*]}" "$cp_time" "${cp_times[*]}" "$(echo "$save_time / $cp_time" | bc -l)" "$differing"
rm -f "$saved" "$copied"
