#!/usr/bin/env bash
# Takes docs/screenshots/images.png: the real program under Xvfb with a PCX picture and a
# GIF picture in image windows, tiled side by side with a Hex view of the same GIF. Both
# pictures open straight into image windows (the command line, a recent file); the Hex view
# comes from the GIF window's View as Text (Ctrl+T).
#   docs/screenshots/make_image_screenshot.sh [path/to/lorvane]
# liblorvaimg.so and liblorvagif.so must lie beside the program; ImageMagick makes the pictures.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")
convert=/usr/bin/convert

# ImageMagick's own built-in pictures: its logo as a GIF (640x480, wider than its window,
# so that window scrolls), the rose as a 256-colour PCX.
"$convert" logo: -colors 128 "$work/logo.gif"
"$convert" rose: -scale 400% -colors 200 -type Palette "$work/rose.pcx"
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
ViewType=Hex
StatusLine=True
AutoTile=2
WinLeft=0
WinTop=0
WinRight=1600
WinBottom=900
File1=$work/logo.gif
INI

export LORVANE_WINDIR="$work/windows"
cd "$work"
shot_xvfb 1600x900 '
  "$0" "$1" &
  pid=$!
  win=$(find_window "^Lorvane")
  # A picture named on the command line opens straight into an image window.
  sleep 2
  # The GIF, the first recent file, opens beside it as a picture too.
  xdotool key --window "$win" alt+f
  sleep 0.4
  xdotool key 1
  sleep 1.5
  # Ctrl+T in the GIF picture opens the same file as text, in the Hex view.
  xdotool key ctrl+t
  sleep 1.5
  xdotool mousemove --sync 1590 890
  import -window root "$2"
  kill "$pid"
' "$lorvane" "$work/rose.pcx" "$here/images.png"
echo "wrote $here/images.png"
