#!/usr/bin/env bash
# Takes the screenshots of how the program fits the screen, under Xvfb with a window
# manager (openbox) so that title bars and their captions show:
#   first-start-cascade.png  a first start (no saved placement) with two cascaded viewers
#   save-dialog.png          Copy To File: the save dialog, as wide as its caption
#   information-report.png   Show Information: the report with its colons in one column
#   open-dialog.png          Open File: the file dialog with its columns whole
#   help.png                 Help Index: the help window, on the screen
#   changed-on-disk.png      the viewer's file rewritten behind its back: the offer to reload
#   changed-on-disk-status.png  the offer declined: the status row keeps saying it
#   docs/screenshots/make_fit_screenshots.sh [path/to/lorvane]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

cp "$root/viewer/ui/src/view_window.cpp" "$work/view_window.cpp"
cp "$root/viewer/ui/src/view_window_disk.cpp" "$work/view_window_disk.cpp"
# No placement: the first start picks its own. Cascade on; the second file is a recent one.
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
StatusLine=True
AutoTile=0
File1=$work/view_window_disk.cpp
INI

export LORVANE_WINDIR="$work/windows"
cd "$work"
shot_xvfb --openbox 1280x800 '
  lorvane=$1 first=$2 out=$3
  "$lorvane" "$first" &
  pid=$!
  win=$(find_window "^Lorvane")
  sleep 1
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  xdotool key alt+f; sleep 0.5; xdotool key 1; sleep 1.5
  import -window root "$out/first-start-cascade.png"
  xdotool key F9; sleep 1.5
  import -window root "$out/save-dialog.png"
  xdotool key Escape; sleep 0.5
  xdotool key ctrl+i; sleep 1.5
  import -window root "$out/information-report.png"
  xdotool key Return; sleep 0.5
  xdotool key alt+f; sleep 0.5; xdotool key o; sleep 2
  import -window root "$out/open-dialog.png"
  xdotool key Escape; sleep 0.5
  xdotool key F1; sleep 1.5
  import -window root "$out/help.png"
  help=$(xdotool search --name "^Lorvane Help" 2>/dev/null | head -1 || true)
  [ -n "$help" ] && xdotool windowminimize "$help"
  xdotool windowactivate --sync "$win" 2>/dev/null || true
  sleep 0.5
  # Rewrite the file of the active viewer (the recent file opened second); the viewer
  # notices within its check interval and offers to reload.
  second=$(dirname "$first")/view_window_disk.cpp
  { printf "// rewritten behind the viewer\n"; cat "$second"; } > "$second.tmp"
  mv "$second.tmp" "$second"
  sleep 3.5
  import -window root "$out/changed-on-disk.png"
  xdotool key n; sleep 0.5
  import -window root "$out/changed-on-disk-status.png"
  kill "$pid"
' _ "$lorvane" "$work/view_window.cpp" "$here"
echo "wrote the screenshots in $here"
