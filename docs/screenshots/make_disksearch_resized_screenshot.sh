#!/usr/bin/env bash
# Takes docs/screenshots/disk-search-resized.png: the real program under Xvfb and openbox,
# F4 (Search Disk For Files) over a small tree of sources with a ZIP and an LZH archive, the
# mask *.H with "Search for file within Zip,Lzh Compressed files." checked, after Start
# Search, the dialog then made larger than it opens: its list grows with it.
#   docs/screenshots/make_disksearch_resized_screenshot.sh [path/to/lorvane]
# liblorvazip.so must lie beside the program; zip and lha must be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

disk_search_home
cd "$work"
shot_xvfb --openbox 1100x760 '
  "$0" &
  pid=$!
  frame=$(find_window "^Lorvane$")
  raise_window "$frame"
  sleep 0.5
  xdotool key F4
  dlg=$(find_window "Search Disk for Files")
  raise_window "$dlg"
  sleep 0.5
  xdotool key ctrl+a
  xdotool type "*.H"
  # From the mask field to the archive box (the greyed Case Sensitive box takes no focus).
  for _ in $(seq 12); do xdotool key Tab; done
  xdotool key space
  xdotool key Return
  sleep 1.5
  xdotool key shift+Tab shift+Tab shift+Tab shift+Tab Down Down
  sleep 0.5
  xdotool windowmove "$dlg" 40 60
  xdotool windowsize "$dlg" 1000 640
  sleep 0.8
  # A line of the list, chosen with the mouse now that it is larger.
  xdotool mousemove --sync 400 340 click 1
  sleep 0.5
  xdotool mousemove --sync 1090 750
  import -window root "$1"
  kill "$pid"
' "$lorvane" "$work/shot.png"
# The dialog alone; a small palette keeps the picture small.
/usr/bin/convert "$work/shot.png" -crop 1012x668+34+40 +repage -colors 128 "PNG8:$here/disk-search-resized.png"
echo "wrote $here/disk-search-resized.png"
