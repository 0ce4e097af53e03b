#!/usr/bin/env bash
# Following a growing 1 GiB log: how soon each appended line shows in the viewer, how long
# the event loop stalls meanwhile, and whether the last line stays in view; against tail -f
# reading the same writes from a small file. Lower is better.
#   bench/follow/run.sh [BUILD_DIR]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" lorvane_bench_follow

# Exactly 1 GiB of log lines ending in a line feed. Each run appends to it, so a longer
# file is cut back to its first GiB (the part that was made here) and a shorter one is made
# again.
log="$corpus/follow-log-1g.txt"
size=1073741824
have=$(stat -c %s "$log" 2>/dev/null || echo 0)
if [ "$have" -gt "$size" ]; then
  truncate -s "$size" "$log"
elif [ "$have" -lt "$size" ]; then
  echo "making $log"
  python3 - "$log" "$size" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2])
random.seed(5)
levels = ["INFO ", "INFO ", "INFO ", "DEBUG", "DEBUG", "WARN ", "ERROR"]
sources = ["http-worker-%d" % i for i in range(8)] + ["db-pool", "scheduler", "auth", "cache", "mailer"]
paths = ["/api/v1/items/%d", "/api/v1/users/%d/orders", "/static/app.%d.js", "/health", "/search?q=term%d"]
messages = [
    lambda r: "GET %s %d %d bytes in %d ms" % (r.choice(paths).replace("%d", str(r.randint(1, 99999))),
                                               r.choice((200, 200, 200, 304, 404, 500)), r.randint(80, 90000), r.randint(1, 900)),
    lambda r: "connection %d idle for %d ms, closing" % (r.randint(1, 32), r.randint(1000, 60000)),
    lambda r: "job \"rotate-%d\" finished in %.3f s, next run in %d s" % (r.randint(1, 9), r.random() * 4, r.randint(60, 3600)),
    lambda r: "login failed for user \"u%05d\" from 10.%d.%d.%d: bad password" % (r.randint(0, 99999), r.randint(0, 255), r.randint(0, 255), r.randint(1, 254)),
    lambda r: "hit ratio %.2f%% over %d keys, evicted %d" % (r.random() * 100, r.randint(1000, 900000), r.randint(0, 5000)),
    lambda r: "queued message %08x for delivery (%d recipients)" % (r.getrandbits(32), r.randint(1, 40)),
]
# Bodies are drawn from a large pool and the clock advances line by line, so the file
# does not repeat a short block.
bodies = ["%s [%s] %s\n" % (random.choice(levels), random.choice(sources), random.choice(messages)(random))
          for _ in range(1 << 16)]
steps = [random.randint(0, 40) for _ in range(1 << 16)]
ms = 0
written = 0
n = 0
with open(path, "wb") as f:
    while written < size:
        lines = []
        for _ in range(20000):
            ms += steps[n & 0xFFFF]
            s, milli = divmod(ms, 1000)
            m, sec = divmod(s, 60)
            h, mi = divmod(m, 60)
            lines.append("2026-12-%02d %02d:%02d:%02d.%03d %s" % (
                1 + (h // 24) % 28, h % 24, mi, sec, milli, bodies[(n * 40503) & 0xFFFF]))
            n += 1
        block = "".join(lines).encode()
        if written + len(block) >= size:
            # The block is cut at a line end and its last line padded to end exactly at size.
            rest = size - written
            cut = block.rfind(b"\n", 0, rest - 1) + 1
            block = block[:cut] + b"." * (rest - cut - 1) + b"\n"
        f.write(block)
        written += len(block)
PY
fi
ls -l "$log"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat "$log" > /dev/null  # warm cache: the figures are about following, not about the disk
QT_QPA_PLATFORM=offscreen "$build/bin/lorvane_bench_follow" "$log" "$work/QUENTARO.INI" "$work/tail.log" 2>&1 |
  grep -v -e XDG_RUNTIME_DIR -e propagateSizeHints
