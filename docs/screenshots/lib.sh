# shellcheck shell=bash
# Shared by the make_*screenshot*.sh scripts of this folder, which source it after setting
# $here to this folder. Defines functions only.

# shot_begin: sets $root (the source tree) and $work, a temporary folder removed when the
# script ends, with an empty settings folder $work/windows in it.
shot_begin() {
  # shellcheck disable=SC2034,SC2154  # $here comes from, $root goes to, the sourcing script
  root=$(cd "$here/../.." && pwd)
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/windows"
}

# find_window [--onlyvisible] PATTERN [TRIES]: prints the first window whose name matches
# PATTERN, looking every 0.2 s up to TRIES times (50); prints nothing when none comes.
find_window() {
  local only=()
  if [ "$1" = --onlyvisible ]; then
    only=(--onlyvisible)
    shift
  fi
  local w _
  for _ in $(seq "${2:-50}"); do
    w=$(xdotool search "${only[@]}" --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return; }
    sleep 0.2
  done
}

# raise_window WINDOW: brings WINDOW to the front for the keys that follow; with no window
# manager to activate it, it is at least given the focus.
raise_window() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" 2>/dev/null || true
}

# shot_xvfb [--openbox] WIDTHxHEIGHT SCRIPT ARG...: runs SCRIPT with bash -c on a fresh Xvfb
# screen of that size (so the first ARG is its $0), under set -u and with find_window and
# raise_window defined. With --openbox a window manager starts first, so title bars show.
shot_xvfb() {
  local wm=
  if [ "$1" = --openbox ]; then
    wm=$'openbox >/dev/null 2>&1 &\nsleep 1\n'
    shift
  fi
  local size=$1 script=$2
  shift 2
  xvfb-run -a -s "-screen 0 ${size}x24" bash -c "$(declare -f find_window raise_window)
set -u
$wm$script" "$@"
}

# shot_settings WIDTH HEIGHT [LINE...]: writes the settings the program reads, with no
# start-up screen, the frame at the top left corner and WIDTH x HEIGHT, and any further
# lines of the section (KEY=VALUE), and exports LORVANE_WINDIR for the program.
shot_settings() {
  {
    printf '[Lorvane]\nStartUpScreen=False\nWinLeft=0\nWinTop=0\nWinRight=%s\nWinBottom=%s\n' "$1" "$2"
    shift 2
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } > "$work/windows/QUENTARO.INI"
  export LORVANE_WINDIR="$work/windows"
}

# disk_search_home: a small tree of sources with a ZIP and an LZH archive in $work/home,
# which stands in for the home directory where the disk search's path starts, and settings
# that place the frame at 1100x760 without the start-up screen; exports LORVANE_WINDIR and
# HOME for the program.
disk_search_home() {
  home=$work/home
  mkdir -p "$home/progress" "$home/disksearch/core" "$home/disksearch/ui" "$home/archives"
  cp "$root"/progress/include/progress/*.h "$root"/progress/src/*.cpp "$home/progress/"
  cp "$root"/disksearch/core/include/disksearch/*.h "$root"/disksearch/core/src/*.cpp "$home/disksearch/core/"
  cp "$root"/disksearch/ui/include/disksearch/*.h "$home/disksearch/ui/"
  (cd "$root/frame/ui/include/frame" && zip -q "$home/archives/frame-headers.zip" frame_window.h commands.h)
  (cd "$root/viewer/core/include/viewer" && lha aq "$home/archives/viewer-headers.lzh" document.h >/dev/null)
  (cd "$root" && zip -q "$home/archives/readme.zip" README.md)
  shot_settings 1100 760
  export HOME="$home"
}
