#!/usr/bin/env bash
# Takes docs/screenshots/archive-list.png: the real program under Xvfb, opened on a ZIP
# archive (Continue in the archive check), then "List Contents of Zip,Lzh" from the View
# menu, with a member selected. Then loads that member and checks that it opened as an
# unpacked file (screenshot of that step: $work/unpacked.png, not kept).
#   docs/screenshots/make_archive_screenshot.sh [path/to/lorvane]
# liblorvazip.so must lie beside the program; unzip and zip must be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

mkdir -p "$work/unpacked" "$work/tree/docs/sub"
cp "$root/resources/frame/lorvane.hlp" "$work/tree/Lorvane help file.hlp"
cp "$root/frame/ui/src/archive_commands.cpp" "$work/tree/docs/sub/archive_commands.cpp"
cp "$root/frame/ui/src/archive_list_dialog.cpp" "$work/tree/archive_list_dialog.cpp"
cp "$root/resources/archive/hexconvert.ui" "$work/tree/docs/HEXCONVERT.UI"
printf 'Lorvane archive list\r\n' > "$work/tree/README.TXT"
(cd "$work/tree" && zip -q -D -r "$work/sources.zip" README.TXT "Lorvane help file.hlp" docs archive_list_dialog.cpp)
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
StatusLine=True
WinLeft=0
WinTop=0
WinRight=1100
WinBottom=700
ZipProgram=$(command -v unzip)
TemporaryDir=$work/unpacked
INI

export LORVANE_WINDIR="$work/windows"
cd "$work"
shot_xvfb 1100x700 '
  "$0" "$1" &
  pid=$!
  # Opening the archive offers its members first; Continue opens the archive itself.
  dlg=$(find_window "Files Found in")
  raise_window "$dlg"
  xdotool key --window "$dlg" alt+c
  sleep 1
  frame=$(find_window "^Lorvane$")
  raise_window "$frame"
  sleep 0.3
  xdotool key alt+v
  sleep 0.4
  xdotool key l
  dlg=$(find_window "Files Found in")
  raise_window "$dlg"
  sleep 0.5
  xdotool key Down Down Down
  sleep 0.5
  import -window root "$2"
  xdotool key alt+l
  sleep 1.5
  import -window root "$3"
  ls -R "$4/unpacked" > "$4/unpacked.txt"
  kill "$pid"
' "$lorvane" "$work/sources.zip" "$here/archive-list.png" "$work/unpacked.png" "$work"
cp "$work/unpacked.png" /tmp/lorvane-archive-unpacked.png
cat "$work/unpacked.txt"
echo "wrote $here/archive-list.png"
