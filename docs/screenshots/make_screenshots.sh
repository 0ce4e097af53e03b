#!/usr/bin/env bash
# Takes docs/screenshots/two-files-tiled.png: the real program under Xvfb with two files
# tiled one above the other in the Hex view with status rows.
#   docs/screenshots/make_screenshots.sh [path/to/lorvane]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

cp "$root/frame/ui/src/tiling.cpp" "$work/tiling.cpp"
cp "$root/resources/frame/lorvane.hlp" "$work/lorvane.hlp"
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
ViewType=Hex
StatusLine=True
AutoTile=1
WinLeft=0
WinTop=0
WinRight=1280
WinBottom=800
File1=$work/lorvane.hlp
INI

export LORVANE_WINDIR="$work/windows"
cd "$work"
shot_xvfb 1280x800 '
  "$0" "$1" &
  pid=$!
  win=$(find_window "^Lorvane")
  sleep 1
  xdotool windowfocus --sync "$win" || true
  # The second file comes from the recent-file item of the File menu.
  xdotool key --window "$win" alt+f
  sleep 0.5
  xdotool key 1
  sleep 1.5
  import -window root "$2"
  kill "$pid"
' "$lorvane" "$work/tiling.cpp" "$here/two-files-tiled.png"
echo "wrote $here/two-files-tiled.png"
