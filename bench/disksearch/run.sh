#!/usr/bin/env bash
# The disk search against find, fd and grep on a generated tree (200 000 files in 20 000
# directories, about 1 GiB of text), warm cache. Prints ratios (ours over theirs; lower is
# better). Each side runs once per round, the two sides taking turns, and the best of
# BENCH_ROUNDS rounds (default 3) counts: on a machine others share, a single run mostly
# measures who else was busy. BENCH_ROUNDS=1 gives one run each. Then it prints the cost of the status dialog's calls and how fast Cancel
# stops a search, both polled on the GUI thread and as the dialog runs it, as a job. Usage: bench/disksearch/run.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
if [ ! -x "$build/bin/lorvane" ] || [ ! -x "$build/bin/disksearch_bench" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target lorvane disksearch_bench >/dev/null
fi
lorvane=$build/bin/lorvane

# LORVANE_DISKSEARCH_TREE names a tree made earlier by make_tree.py, to time it again.
if [ -n "${LORVANE_DISKSEARCH_TREE:-}" ] && [ -d "$LORVANE_DISKSEARCH_TREE" ]; then
  tree=$LORVANE_DISKSEARCH_TREE
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/lorvane-disksearch-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  tree=$work/tree
  echo "generating the tree: $(python3 "$root/bench/disksearch/make_tree.py" "$tree")"
fi

rounds=${BENCH_ROUNDS:-3}
now() { date +%s.%N; }
timeit() { local s e; s=$(now); "$@" >/dev/null 2>&1 || true; e=$(now); echo "$e - $s" | bc -l; }
min() { printf '%s\n' "$@" | sort -g | head -1; }
# compare "theirs command" -- "ours command": sets $theirs and $ours to the best times.
compare() {
  local split t=() o=() i
  for ((split = 1; split <= $#; split++)); do [ "${!split}" = -- ] && break; done
  local -a peer=("${@:1:split-1}") mine=("${@:split+1}")
  for ((i = 0; i < rounds; i++)); do
    t+=("$(timeit "${peer[@]}")")
    o+=("$(timeit "${mine[@]}")")
  done
  theirs=$(min "${t[@]}")
  ours=$(min "${o[@]}")
}
ratio() { echo "$1 / $2" | bc -l; }
report() {  # label ours theirs peer bar
  printf '%-58s lorvane %.3fs, %s %.3fs, ratio %.2f (%s)\n' "$1" "$2" "$4" "$3" "$(ratio "$2" "$3")" "$5"
}

# Warm the cache: every directory and every byte.
find "$tree" -type f >/dev/null
LC_ALL=C grep -rlF warmingpass "$tree" >/dev/null || true

absent=zzqqxxabsent
present=lorvanemark
export LC_ALL=C

# The mask search against find (which, like the result lines, states every hit's size and
# date), against fd (threaded, like the search) and against itself held to one CPU: on
# all CPUs it must never be the slower. Once on a quiet machine, once with a second load,
# one stress worker per CPU, competing for every CPU.
fd=$(command -v fdfind || command -v fd || true)
mask_rounds() {  # label
  compare find "$tree" -type f -iname '*.txt' -printf '%p %s %t\n' -- "$lorvane" --disk-search '*.TXT' "$tree"
  report "Files by mask *.TXT, $1:" "$ours" "$theirs" "find -iname -printf" "bar <= 1"
  if [ -n "$fd" ]; then
    compare "$fd" -u -t f -g '*.txt' "$tree" -- "$lorvane" --disk-search '*.TXT' "$tree"
    report "Files by mask *.TXT, $1:" "$ours" "$theirs" "fd -u -t f -g" "bar <= 1"
  fi
  compare taskset -c 0 "$lorvane" --disk-search '*.TXT' "$tree" -- "$lorvane" --disk-search '*.TXT' "$tree"
  report "Files by mask *.TXT, $1, all CPUs over one:" "$ours" "$theirs" "lorvane on CPU 0" "bar <= 1"
}
mask_rounds "quiet"
printf '  (same hits: find %s, fd %s, lorvane %s)\n' "$(find "$tree" -type f -iname '*.txt' | wc -l)" \
  "$([ -n "$fd" ] && "$fd" -u -t f -g '*.txt' "$tree" | wc -l || echo -)" \
  "$("$lorvane" --disk-search '*.TXT' "$tree" | tail -1)"
if command -v stress >/dev/null; then
  # Its own session, so that the workers it forks end with it.
  setsid stress --cpu "$(nproc)" --timeout 900 >/dev/null 2>&1 &
  load=$!
  sleep 1
  mask_rounds "under load"
  kill -- -"$load" 2>/dev/null || true
  wait "$load" 2>/dev/null || true
else
  echo "(stress is not installed: no run under load)"
fi

compare grep -rlF "$absent" "$tree" -- "$lorvane" --disk-search --words --case "$absent" "$tree"
report "Absent word, case kept, 1 GiB:" "$ours" "$theirs" "grep -rlF" "bar <= 1"

compare grep -rliF "$absent" "$tree" -- "$lorvane" --disk-search --words "$absent" "$tree"
report "Absent word, case ignored, 1 GiB:" "$ours" "$theirs" "grep -rliF" "no bar"

compare grep -rlF "$present" "$tree" -- "$lorvane" --disk-search --words --case "$present" "$tree"
report "Word near the start of every file, case kept:" "$ours" "$theirs" "grep -rlF" "bar < 1"
printf '  (same hits: grep %s, lorvane %s)\n' "$(grep -rlF "$present" "$tree" | wc -l)" \
  "$("$lorvane" --disk-search --words --case "$present" "$tree" | tail -1)"

compare grep -rliF "$present" "$tree" -- "$lorvane" --disk-search --words "$present" "$tree"
report "Word near the start of every file, case ignored:" "$ours" "$theirs" "grep -rliF" "no bar"

# Expressions matched per line (--regex): absent, and present on the first line of every file.
compare grep -rlE 'z[a-p]+q$' "$tree" -- "$lorvane" --disk-search --words --regex --case 'z[a-p]+q$' "$tree"
report "Absent expression, case kept, 1 GiB:" "$ours" "$theirs" "grep -rlE" "no bar"
compare grep -rlE 'lorvane(mark|sign)$' "$tree" -- "$lorvane" --disk-search --words --regex --case 'lorvane(mark|sign)$' "$tree"
report "Expression on the first line of every file, case kept:" "$ours" "$theirs" "grep -rlE" "no bar"
printf '  (same hits: grep %s, lorvane %s)\n' "$(grep -rlE 'lorvane(mark|sign)$' "$tree" | wc -l)" \
  "$("$lorvane" --disk-search --words --regex --case 'lorvane(mark|sign)$' "$tree" | tail -1)"

echo "Status dialog calls (PollCancel per entry, status text per directory), walks best of 7:"
echo "  $(QT_QPA_PLATFORM=offscreen "$build/bin/disksearch_bench" poll "$tree") (bar < 1 %)"
echo "Cancel during a word search over the tree:"
echo "  $(QT_QPA_PLATFORM=offscreen "$build/bin/disksearch_bench" cancel "$tree") (bar < 100 ms)"
echo "The dialog's walk as a job (stop check per entry, status text per directory), best of 7:"
echo "  $(QT_QPA_PLATFORM=offscreen "$build/bin/disksearch_bench" job-poll "$tree") (bar < 1 %)"
echo "Cancel of a job's word search over the tree, and the GUI thread's longest wait for a turn:"
echo "  $(QT_QPA_PLATFORM=offscreen "$build/bin/disksearch_bench" job-cancel "$tree") (bar < 100 ms)"
