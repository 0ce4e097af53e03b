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
root=$(cd "$here/../.." && pwd)
lorvane=$(realpath "${1:-$root/build/release/bin/lorvane}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/windows" "$work/tree"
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
xvfb-run -a -s "-screen 0 1100x700x24" bash -c '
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
  dlg=$(find_window "Files Found in")
  xdotool windowactivate --sync "$dlg" 2>/dev/null || xdotool windowfocus --sync "$dlg" 2>/dev/null || true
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
