#!/usr/bin/env bash
# Takes docs/screenshots/compare.png: ./run.sh A B --compare under Xvfb, two files that
# differ on line 40; both windows stand on that line with their notes in the status rows,
# and the box names the line.
#   docs/screenshots/make_compare_screenshot.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/windows"
for i in $(seq 1 120); do echo "Line $i of the inventory: part $((i * 7)) in bin $((i % 13))"; done > "$work/before.txt"
sed '40s/bin 1$/bin 11/' "$work/before.txt" > "$work/after.txt"
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
WinLeft=0
WinTop=0
WinRight=1000
WinBottom=680
AutoTile=2
StatusLine=True
INI

export LORVANE_WINDIR="$work/windows"
xvfb-run -a -s "-screen 0 1000x680x24" bash -c '
  set -u
  "$0" "$2/before.txt" "$2/after.txt" --compare &
  pid=$!
  for _ in $(seq 300); do
    w=$(xdotool search --name "Lorvane Error" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && break
    sleep 0.2
  done
  sleep 1
  import -window root "$1/compare.png"
  kill $pid
  wait $pid 2>/dev/null || true
' "$root/run.sh" "$here" "$work"
echo "wrote $here/compare.png"
