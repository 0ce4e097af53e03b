#!/usr/bin/env bash
# Takes docs/screenshots/startup-open-dialog.png and startup-options.png: ./run.sh with no
# arguments under Xvfb shows the open dialog; Cancel there brings the start-up options,
# here with two recent files (the third row stays disabled).
#   docs/screenshots/make_startup_screenshot.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin

mkdir -p "$work/files"
printf 'first recent file\n' > "$work/files/report.txt"
printf 'second recent file\n' > "$work/files/notes.txt"
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
WinLeft=0
WinTop=0
WinRight=1000
WinBottom=680
File1=$work/files/report.txt
File2=$work/files/notes.txt
INI

export LORVANE_WINDIR="$work/windows"
cd "$work"
shot_xvfb 1000x680 '
  "$0" &
  pid=$!
  dlg=$(find_window "Press <Cancel> for Startup Options" 300)
  sleep 1
  import -window root "$1/startup-open-dialog.png"
  # Cancel sits at the bottom right corner of the file dialog.
  eval "$(xdotool getwindowgeometry --shell "$dlg")"
  xdotool mousemove $((X + WIDTH - 45)) $((Y + HEIGHT - 23)) click 1
  options=$(find_window "Startup options" 300)
  sleep 1
  import -window root "$1/startup-options.png"
  xdotool windowactivate --sync "$options" 2>/dev/null || true
  xdotool key --window "$options" alt+c
  wait $pid
' "$root/run.sh" "$here"
echo "wrote $here/startup-open-dialog.png and $here/startup-options.png"
