#!/usr/bin/env bash
# Takes docs/screenshots/print-request.png: the real program under Xvfb on a text file,
# then "&Print" from the File menu. Then presses Print and checks that the PDF printer
# wrote the lines (pdftotext); the box that says where they went: $work/printed.png.
#   docs/screenshots/make_print_dialog_screenshot.sh [path/to/lorvane]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

cp "$root/printing/core/src/print_jobs.cpp" "$work/print_jobs.cpp"
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
StatusLine=True
WinLeft=0
WinTop=0
WinRight=1000
WinBottom=700
[Print]
MargLeft= 0.75
MargTop= 0.50
MargRight= 0.50
MargBottom= 0.50
PageNumbers=True
LineNumbers=True
FontType=0
INI
printf '[windows]\ndevice=PDF File,PDF,%s\n[Devices]\nPDF File=PDF,%s\n[PrinterPorts]\nPDF File=PDF,%s\n[ports]\n%s=\n' \
  "$work/Lorvane.pdf" "$work/Lorvane.pdf" "$work/Lorvane.pdf" "$work/Lorvane.pdf" > "$work/windows/WIN.INI"

export LORVANE_WINDIR="$work/windows" CUPS_SERVER="$work/no-scheduler.sock"
cd "$work"
shot_xvfb 1000x700 '
  "$0" "$1" &
  pid=$!
  frame=$(find_window "^Lorvane$")
  raise_window "$frame"
  sleep 0.8
  xdotool key alt+f
  sleep 0.4
  xdotool key p
  dlg=$(find_window "Print Request")
  sleep 0.6
  import -window root "$2"
  raise_window "$dlg"
  xdotool key alt+p
  sleep 1.5
  import -window root "$3"
  kill "$pid"
' "$lorvane" "$work/print_jobs.cpp" "$here/print-request.png" "$work/printed.png"
cp "$work/printed.png" /tmp/lorvane-printed.png
pdftotext -layout "$work/Lorvane.pdf" - | head -4
echo "wrote $here/print-request.png"
