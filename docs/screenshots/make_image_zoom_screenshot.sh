#!/usr/bin/env bash
# Takes docs/screenshots/image-zoom.png: the real program under Xvfb and openbox, a BMP named
# on the command line, which opens straight into an image window, zoomed in to 4 times
# (Ctrl++ and Ctrl+= from the keyboard).
#   docs/screenshots/make_image_zoom_screenshot.sh [path/to/lorvane]
# liblorvaimg.so must lie beside the program; ImageMagick makes the picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

# ImageMagick's built-in rose (70x46), small enough that 4 times still fits the window.
/usr/bin/convert rose: -type TrueColor "BMP3:$work/rose.bmp"
shot_settings 760 480
cd "$work"
shot_xvfb --openbox 800x520 '
  "$0" "$1" &
  pid=$!
  win=$(find_window "^Lorvane")
  raise_window "$win"
  sleep 1.5
  # 1 -> 1.5 -> 2 -> 3 -> 4
  xdotool key ctrl+plus ctrl+equal ctrl+plus ctrl+equal
  sleep 0.8
  xdotool mousemove --sync 790 510
  import -window root "$2"
  kill "$pid"
' "$lorvane" "$work/rose.bmp" "$work/shot.png"
# The frame and its caption, not the empty screen around it; a small palette keeps it small.
/usr/bin/convert "$work/shot.png" -crop 770x515+0+0 +repage -colors 128 "PNG8:$here/image-zoom.png"
echo "wrote $here/image-zoom.png"
