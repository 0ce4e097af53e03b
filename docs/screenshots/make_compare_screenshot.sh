#!/usr/bin/env bash
# Takes docs/screenshots/compare.png: ./run.sh A B --compare under Xvfb, two files that
# differ on line 40; both windows stand on that line with their notes in the status rows,
# and the box names the line.
#   docs/screenshots/make_compare_screenshot.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin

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
shot_xvfb 1000x680 '
  "$0" "$2/before.txt" "$2/after.txt" --compare &
  pid=$!
  find_window "Lorvane Error" 300 > /dev/null
  sleep 1
  import -window root "$1/compare.png"
  kill $pid
  wait $pid 2>/dev/null || true
' "$root/run.sh" "$here" "$work"
echo "wrote $here/compare.png"
