#!/usr/bin/env bash
# Takes docs/screenshots/unpack-failure.png: the real program under Xvfb on a fresh
# settings folder (no ZipProgram, no TemporaryDir: unzip comes from PATH), opened on a
# ZIP whose members are a name with an escape sequence and a line feed, and an encrypted
# one. Load on the encrypted member gives the unpacker's failure in an error box, with the
# member list behind it showing the control bytes as placeholder glyphs.
#   docs/screenshots/make_unpack_failure_screenshot.sh [path/to/lorvane]
# liblorvazip.so must lie beside the program; zip and unzip must be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")

mkdir -p "$work/tree"
printf 'plain\r\n' > "$work/tree/$(printf 'esc\033[2Jx.txt')"
printf 'feed\r\n' > "$work/tree/$(printf 'line\nfeed.txt')"
printf 'hidden\r\n' > "$work/tree/secret.txt"
(cd "$work/tree" && zip -q "$work/mixed.zip" esc* line* && zip -q -P secret "$work/mixed.zip" secret.txt)
cat > "$work/windows/QUENTARO.INI" <<INI
[Lorvane]
StatusLine=True
WinLeft=0
WinTop=0
WinRight=1100
WinBottom=700
INI

export LORVANE_WINDIR="$work/windows"
cd "$work"
shot_xvfb 1100x700 '
  "$0" "$1" &
  pid=$!
  dlg=$(find_window "Files Found in")
  raise_window "$dlg"
  sleep 0.5
  xdotool key Down Down Down
  sleep 0.3
  xdotool key alt+l
  find_window "LorvaZip.DLL" > /dev/null
  sleep 0.8
  import -window root "$2"
  kill "$pid"
' "$lorvane" "$work/mixed.zip" "$here/unpack-failure.png"
echo "Left in the settings folder's Lorvane folder (must be empty):"
ls -A "$work/windows/Lorvane" 2>/dev/null || true
echo "wrote $here/unpack-failure.png"
