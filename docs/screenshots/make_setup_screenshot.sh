#!/usr/bin/env bash
# Takes docs/screenshots/setup.png: the real dist/setup under Xvfb, past its About box,
# with the hex editor box checked, in front of nothing else.
#   docs/screenshots/make_setup_screenshot.sh [path/to/dist]
# The distribution folder comes from `cmake --build build/release --target dist`.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
shot_begin
dist=$(realpath "${1:-$root/build/release/dist}")

printf '[Quentaro]\nRootDir=%s\n' "$HOME/quentaro" > "$work/windows/WIN.INI"
export LORVANE_WINDIR="$work/windows" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
shot_xvfb 640x400 '
  "$0" &
  pid=$!
  about=$(find_window --onlyvisible "^Lorvane Installation & Setup$")
  xdotool windowfocus --sync "$about"
  sleep 0.3
  xdotool key Return
  sleep 0.5
  main=$(find_window --onlyvisible "^Lorvane Installation and Setup$")
  xdotool windowmove "$main" 60 60
  xdotool windowfocus --sync "$main"
  sleep 0.3
  xdotool key Tab Tab space
  sleep 0.5
  import -window root "$1"
  kill "$pid"
' "$dist/setup" "$here/setup.png"
echo "wrote $here/setup.png"
