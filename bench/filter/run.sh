#!/usr/bin/env bash
# lorvane --filter over a 1 GiB log, warm cache, best of three runs each, against grep -c and
# rg -c. Prints ratios (lower is better; targets: a literal <= 1x grep -c and <= 1.5x rg -c,
# an expression <= 1.5x rg -c). lorvane writes every matching line with its number where
# the peers only count them.
#   bench/filter/run.sh [BUILD_DIR]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" lorvane
command -v rg >/dev/null || { echo "rg (ripgrep) is needed: apt-get install ripgrep" >&2; exit 1; }

# The follow benchmark's 1 GiB log when it is there; otherwise a log of the same kind is
# made once, with a few "ERROR ... timeout" lines among the rest.
log="$corpus/follow-log-1g.txt"
if [ "$(stat -c %s "$log" 2>/dev/null || echo 0)" -lt 1073741824 ]; then
  log="$corpus/filter-log-1g.txt"
  if [ "$(stat -c %s "$log" 2>/dev/null || echo 0)" -lt 1073741824 ]; then
    echo "making $log"
    python3 - "$log" 1073741824 <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2])
random.seed(7)
levels = ["INFO ", "INFO ", "INFO ", "DEBUG", "DEBUG", "WARN ", "ERROR"]
sources = ["http-worker-%d" % i for i in range(8)] + ["db-pool", "scheduler", "auth", "cache"]
def message(r):
    k = r.randrange(6)
    if k == 0: return "GET /api/v1/items/%d %d %d bytes in %d ms" % (r.randint(1, 99999), r.choice((200, 304, 404, 500)), r.randint(80, 90000), r.randint(1, 900))
    if k == 1: return "connection %d idle for %d ms, closing" % (r.randint(1, 32), r.randint(1000, 60000))
    if k == 2: return "login failed for user \"u%05d\": bad password" % r.randint(0, 99999)
    if k == 3: return "request %08x gave up after a timeout of %d ms" % (r.getrandbits(32), r.randint(100, 9000)) if r.random() < 0.01 else "request %08x done" % r.getrandbits(32)
    if k == 4: return "hit ratio %.2f%% over %d keys" % (r.random() * 100, r.randint(1000, 900000))
    return "queued message %08x for delivery (%d recipients)" % (r.getrandbits(32), r.randint(1, 40))
bodies = ["%s [%s] %s\n" % (random.choice(levels), random.choice(sources), message(random)) for _ in range(1 << 16)]
written, n = 0, 0
with open(path, "wb") as f:
    while written < size:
        block = "".join("2026-12-01 %02d:%02d:%02d.%03d %s" % ((n // 3600000) % 24, (n // 60000) % 60, (n // 1000) % 60, n % 1000, bodies[(n * 40503) & 0xFFFF]) for n in range(n, n + 20000)).encode()
        n += 20000
        block = block[:size - written] if written + len(block) > size else block
        f.write(block)
        written += len(block)
PY
  fi
fi

lorvane="$build/bin/lorvane"
now() { date +%s.%N; }
# The best of three runs of a command. Its output goes to a file: grep stops at the first
# match when it writes to /dev/null.
out=$(mktemp)
trap 'rm -f "$out"' EXIT
best() {
  local best_time="" s e t
  for _ in 1 2 3; do
    s=$(now); "$@" >"$out" 2>&1 || true; e=$(now)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc -l)" = 1 ]; then best_time=$t; fi
  done
  echo "$best_time"
}
ratio() { echo "$1 / $2" | bc -l; }

cat "$log" > /dev/null  # warm cache
export LC_ALL=C
for literal in "u12345" "bad password"; do
  hits=$(grep -c -F -e "$literal" "$log" || true)
  ours=$(best "$lorvane" --filter --case "$literal" "$log")
  grep_time=$(best grep -c -F -e "$literal" "$log")
  rg_time=$(best rg -c -F -e "$literal" "$log")
  printf 'literal "%s" (%s lines): lorvane --filter %.3fs, grep -c %.3fs, rg -c %.3fs; ratio %.2f to grep -c (target <= 1), %.2f to rg -c (target <= 1.5)\n' \
    "$literal" "$hits" "$ours" "$grep_time" "$rg_time" "$(ratio "$ours" "$grep_time")" "$(ratio "$ours" "$rg_time")"
done

expression='ERROR.*timeout'
hits=$(rg -c -e "$expression" "$log" || echo 0)
ours=$(best "$lorvane" --filter --regex --case "$expression" "$log")
rg_time=$(best rg -c -e "$expression" "$log")
printf 'expression "%s" (%s lines): lorvane --filter --regex %.3fs, rg -c %.3fs; ratio %.2f to rg -c (target <= 1.5)\n' \
  "$expression" "$hits" "$ours" "$rg_time" "$(ratio "$ours" "$rg_time")"
