#!/usr/bin/env bash
# Takes docs/screenshots/print-request.png: the real program under Xvfb on a text file,
# then "&Print" from the File menu. Then presses Print and checks that the PDF printer
# wrote the lines (pdftotext); the box that says where they went: $work/printed.png.
#   docs/screenshots/make_print_dialog_screenshot.sh [path/to/lorvane]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/windows"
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
xvfb-run -a -s "-screen 0 1000x700x24" bash -c '
  set -u
  "$0" "$1" &
  pid=$!
  find_window() {
    for _ in $(seq 50); do
      w=$(xdotool search --name "$1" 2>/dev/null | head -1 || true)
      [ -n "$w" ] && { echo "$w"; return; }
      sleep 0.2
    done
  }
  frame=$(find_window "^Lorvane$")
  xdotool windowactivate --sync "$frame" 2>/dev/null || xdotool windowfocus --sync "$frame" || true
  sleep 0.8
  xdotool key alt+f
  sleep 0.4
  xdotool key p
  dlg=$(find_window "Print Request")
  sleep 0.6
  import -window root "$2"
  xdotool windowactivate --sync "$dlg" 2>/dev/null || xdotool windowfocus --sync "$dlg" 2>/dev/null || true
  xdotool key alt+p
  sleep 1.5
  import -window root "$3"
  kill "$pid"
' "$lorvane" "$work/print_jobs.cpp" "$here/print-request.png" "$work/printed.png"
cp "$work/printed.png" /tmp/lorvane-printed.png
pdftotext -layout "$work/Lorvane.pdf" - | head -4
echo "wrote $here/print-request.png"
