#!/usr/bin/env bash
# Opening a 1 GiB UTF-8 text against a legacy text of the same size and the same lines
# (each non-ASCII character replaced by as many ASCII bytes). Prints the ratio of the
# times; the target is at most 1.3. Usage: bench/encoding/run.sh [build-dir]
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"
bench_setup "${1:-}" encoding_bench

utf8="$corpus/utf8-1g.txt"
legacy="$corpus/utf8-1g-as-ascii.txt"
if [ ! -f "$utf8" ] || [ ! -f "$legacy" ]; then
  # Prose in several scripts: accented Latin, Cyrillic, Greek, CJK and a few emoji among
  # ASCII words, lines of varied length, a few long enough to wrap.
  python3 - "$utf8" "$legacy" <<'PY'
import random, sys
random.seed(7)
words = ("the quick brown fox jumps over lazy dog café naïve résumé über straße "
         "привет мир данные строка γεια σου κόσμε 中文 日本語 한국어 文字列 😀 🚀 ok").split()
lines = []
for _ in range(40000):
    n = random.randint(0, 16) if random.random() > 0.01 else random.randint(60, 120)
    lines.append(" ".join(random.choice(words) for _ in range(n)) + "\n")
text = "".join(lines).encode("utf-8")
ascii = bytes(b if b < 0x80 else 0x61 for b in text)
for path, block in ((sys.argv[1], text), (sys.argv[2], ascii)):
    with open(path, "wb") as f:
        written = 0
        while written < (1 << 30):
            f.write(block)
            written += len(block)
PY
fi
cat "$utf8" "$legacy" > /dev/null  # warm the cache

field() { sed -E "s/.*$1=([0-9.]+).*/\1/" <<<"$2"; }
best() {
  local file=$1 out t min=""
  for _ in 1 2 3; do
    out=$("$build/bin/encoding_bench" "$file")
    t=$(field seconds "$out")
    if [ -z "$min" ] || [ "$(echo "$t < $min" | bc -l)" = 1 ]; then min=$t; fi
  done
  echo "$min $out"
}
read -r legacy_time legacy_line <<<"$(best "$legacy")"
read -r utf8_time utf8_line <<<"$(best "$utf8")"
echo "legacy: $legacy_line"
echo "utf-8:  $utf8_line"
printf 'open utf-8 / legacy (same size, best of 3): %.3f (target <= 1.3)\n' "$(echo "$utf8_time / $legacy_time" | bc -l)"
