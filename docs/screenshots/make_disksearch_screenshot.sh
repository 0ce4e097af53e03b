#!/usr/bin/env bash
# Takes docs/screenshots/disk-search.png: the real program under Xvfb, F4 (Search Disk For
# Files) over a small tree of sources with a ZIP and an LZH archive, the mask *.H with
# "Search for file within Zip,Lzh Compressed files." checked, after Start Search.
#   docs/screenshots/make_disksearch_screenshot.sh [path/to/lorvane]
# liblorvazip.so must lie beside the program; zip and lha must be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

disk_search_home
cd "$work"
shot_xvfb 1100x760 '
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
  import -window root "$1"
  kill "$pid"
' "$lorvane" "$here/disk-search.png"
echo "wrote $here/disk-search.png"
