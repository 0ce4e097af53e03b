#!/usr/bin/env bash
# Takes docs/screenshots/setup.png: the real dist/setup under Xvfb, past its About box,
# with the hex editor box checked, in front of nothing else.
#   docs/screenshots/make_setup_screenshot.sh [path/to/dist]
# The distribution folder comes from `cmake --build build/release --target dist`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dist=$(realpath "${1:-$root/build/release/dist}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/windows"
printf '[Quentaro]\nRootDir=%s\n' "$HOME/quentaro" > "$work/windows/WIN.INI"
export LORVANE_WINDIR="$work/windows" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
xvfb-run -a -s "-screen 0 640x400x24" bash -c '
  set -u
  "$0" &
  pid=$!
  find_window() {
    for _ in $(seq 50); do
      w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
      [ -n "$w" ] && { echo "$w"; return; }
      sleep 0.2
    done
  }
  about=$(find_window "^Lorvane Installation & Setup$")
  xdotool windowfocus --sync "$about"
  sleep 0.3
  xdotool key Return
  sleep 0.5
  main=$(find_window "^Lorvane Installation and Setup$")
  xdotool windowmove "$main" 60 60
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool key Tab Tab space
  sleep 0.5
  import -window root "$1"
  kill "$pid"
' "$dist/setup" "$here/setup.png"
echo "wrote $here/setup.png"
